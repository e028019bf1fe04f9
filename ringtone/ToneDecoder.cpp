// Reads a raw ringtone byte stream: commands of seven bits, each followed by
// fill bits up to a byte boundary. Only the sound command carries a song;
// the unicode command widens name characters, command end and cancel stop,
// and every other command is passed over.

#include <cstdint>

#include "ringtone/BitStream.h"
#include "ringtone/Tone.h"

namespace brassfinch {
namespace {

// Seven-bit command codes.
constexpr unsigned char kCommandEnd = 0x00;  // 0000000
constexpr unsigned char kCancel = 0x05;      // 0000101
constexpr unsigned char kSound = 0x1D;       // 0011101
constexpr unsigned char kUnicode = 0x22;     // 0100010
constexpr unsigned char kBasicSong = 0x20;   // 001, top-aligned

// One instruction record, identifier first, as the tone stores it; 0 for
// an identifier the stream does not know.
int ReadRecord(BitReader& reader, ToneInstruction* record) {
  const unsigned char kind = reader.Read(3);
  switch (kind) {
    case InstrNote: {
      // Value, duration and specifier: 4, 3 and 2 bits. The stream's
      // duration is a code already.
      const uint32_t fields = reader.Take(9);
      *record = {InstrNote, static_cast<uint8_t>(fields >> 5 << 4),
                 static_cast<uint8_t>((fields >> 2 & 0x07u) << 5),
                 static_cast<uint8_t>((fields & 0x03u) << 6)};
      return 1;
    }
    case InstrScale:
      *record = {kind, static_cast<uint8_t>((reader.Read(2) >> 6) + 4), 0, 0};
      return 1;
    case InstrStyle:
      *record = {kind, reader.Read(2), 0, 0};
      return 1;
    case InstrTempo:
      *record = {kind, reader.Read(5), 0, 0};
      return 1;
    case InstrVolume:
      *record = {kind, static_cast<uint8_t>(reader.Read(4) >> 4), 0, 0};
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// The steps are defined inline, ahead of their one caller, so that the
// reader's state stays in registers through the whole stream.
inline int Tone::DecodePattern(BitReader& reader) {
  if (reader.Read(3) != 0x00)
    return 0;
  reader.Read(2);  // the pattern's number, which players ignore
  loop_value_ = reader.Read(4) >> 4;
  const unsigned count = reader.Read(8);
  for (unsigned i = 0; i < count && !reader.AtEnd(); ++i) {
    ToneInstruction record;
    if (!ReadRecord(reader, &record))
      return 0;
    Append(record.kind, record.value, record.duration, record.specifier);
  }
  return 1;
}

inline int Tone::DecodeSong(BitReader& reader, bool unicode) {
  instruction_count_ = 0;
  if (reader.Read(3) != kBasicSong)
    return 0;
  // The name is read in full even where the data ends.
  const size_t name_length = reader.Read(4) >> 4;
  for (size_t i = 0; i < name_length; ++i) {
    if (unicode)
      reader.Read(8);  // the high byte of the character
    name_[i] = static_cast<char>(reader.Read(8));
  }
  name_[name_length] = 0;

  const unsigned patterns = reader.Read(8);
  for (unsigned pattern = 0; pattern < patterns && !reader.AtEnd(); ++pattern) {
    if (!DecodePattern(reader))
      return 0;
  }
  return 1;
}

int Tone::DecodeRawTone(const unsigned char* data, size_t length) {
  BitReader reader(data, data ? length : 0);
  reader.Skip(8);  // the command length, which tells nothing more
  ResetDefaults();

  bool unicode = false;
  while (!reader.AtEnd()) {
    const unsigned char command = reader.Read(7) >> 1;
    switch (command) {
      case kSound:
        if (!DecodeSong(reader, unicode))
          return 0;
        break;
      case kUnicode:
        unicode = true;
        break;
      default:
        break;
    }
    reader.AlignToByte();
    if (command == kCommandEnd || command == kCancel)
      break;
  }
  return 1;
}

}  // namespace brassfinch
