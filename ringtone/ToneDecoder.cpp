// Reads a raw ringtone byte stream: commands of seven bits, each followed by
// fill bits up to a byte boundary. Only the sound command carries a song;
// the unicode command widens name characters, command end and cancel stop,
// and every other command is passed over.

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

// A bounded bit cursor over the source bytes; past the end it reads 0.
class BitReader {
 public:
  BitReader(const unsigned char* data, size_t size)
      : data_(data), size_(size), limit_(8 * size) {}
  virtual ~BitReader() = default;

  unsigned char Read(size_t count) {
    return ReadBits(data_, size_, &position_, count);
  }
  void Skip(size_t count) { position_ += count; }
  void AlignToByte() { position_ = (position_ + 7) / 8 * 8; }
  bool AtEnd() const { return position_ >= limit_; }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t limit_;
  size_t position_ = 0;
};

}  // namespace

int Tone::DecodeRawTone(const unsigned char* data, size_t length) {
  BitReader reader(data, data ? length : 0);
  reader.Skip(8);  // the command length, which tells nothing more
  ResetDefaults();

  bool unicode = false;
  while (!reader.AtEnd()) {
    const unsigned char command = reader.Read(7) >> 1;
    bool stop = false;
    switch (command) {
      case kCommandEnd:
      case kCancel:
        stop = true;
        break;
      case kUnicode:
        unicode = true;
        break;
      case kSound: {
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
        for (unsigned pattern = 0; pattern < patterns && !reader.AtEnd();
             ++pattern) {
          if (reader.Read(3) != 0x00)
            return 0;
          reader.Read(2);  // the pattern's number, which players ignore
          loop_value_ = reader.Read(4) >> 4;
          const unsigned count = reader.Read(8);
          for (unsigned i = 0; i < count && !reader.AtEnd(); ++i) {
            switch (reader.Read(3)) {
              case InstrNote: {
                const unsigned char value = reader.Read(4);
                const unsigned char duration = reader.Read(3);
                const unsigned char specifier = reader.Read(2);
                // The stream's duration is a code already.
                Append(InstrNote, value, duration, specifier);
                break;
              }
              case InstrScale:
                AddInstruction(InstrScale,
                               static_cast<uint8_t>((reader.Read(2) >> 6) + 4));
                break;
              case InstrStyle:
                AddInstruction(InstrStyle, reader.Read(2));
                break;
              case InstrTempo:
                AddInstruction(InstrTempo, reader.Read(5));
                break;
              case InstrVolume:
                AddInstruction(InstrVolume,
                               static_cast<uint8_t>(reader.Read(4) >> 4));
                break;
              default:
                return 0;
            }
          }
        }
        break;
      }
      default:
        break;
    }
    reader.AlignToByte();
    if (stop)
      break;
  }
  return 1;
}

}  // namespace brassfinch
