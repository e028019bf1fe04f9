// Writes a tone as a ringtone byte stream: the ringing-tone-programming
// command, one sound command holding a basic song of up to seven patterns,
// then the command end and a closing 0x01.

#include <cstdint>

#include "ringtone/BitStream.h"
#include "ringtone/Tone.h"

namespace brassfinch {
namespace {

constexpr unsigned char kCommandLength = 2;
// Seven-bit commands, top-aligned in a byte.
constexpr unsigned char kProgrammingCommand = 0x4A;  // 0100101
constexpr unsigned char kSoundCommand = 0x3A;        // 0011101
constexpr unsigned char kBasicSong = 0x20;           // 001
constexpr unsigned char kCommandEnd = 0x00;
constexpr unsigned char kClosingByte = 0x01;

// How an instruction record is sent: its bits in all, identifier
// included, and for every kind but a note the bits of the value byte that
// make its field: shifted down by `shift`, then masked.
struct RecordLayout {
  uint8_t bits;
  uint8_t shift;
  uint8_t mask;
};

constexpr RecordLayout LayoutOf(unsigned kind) {
  switch (kind) {
    case InstrNote:  // note value 4 bits, duration 3, specifier 2
      return {3 + 4 + 3 + 2, 0, 0};
    case InstrScale:  // the octave's low 2 bits
      return {3 + 2, 0, 0x03};
    case InstrStyle:
      return {3 + 2, 6, 0x03};
    case InstrTempo:
      return {3 + 5, 3, 0x1F};
    case InstrVolume:
      return {3 + 4, 0, 0x0F};
    default:  // a kind the stream does not know: its identifier alone
      return {3, 0, 0};
  }
}

// The top `count` bits of a byte, as a number.
uint32_t Top(unsigned char value, unsigned count) {
  return static_cast<uint32_t>(value) >> (8 - count);
}

// One instruction record, identifier first: only the field bits of each
// kind are sent.
void PutRecord(BitWriter& writer, const ToneInstruction& instruction) {
  const RecordLayout layout = LayoutOf(instruction.kind);
  const uint32_t field =
      instruction.kind == InstrNote
          ? Top(instruction.value, 4) << 5 | Top(instruction.duration, 3) << 2 |
                Top(instruction.specifier, 2)
          : static_cast<uint32_t>(instruction.value) >> layout.shift &
                layout.mask;
  writer.Put(Top(instruction.kind, 3) << (layout.bits - 3) | field,
             layout.bits);
}

size_t NameLength(const char* name, size_t limit) {
  size_t length = 0;
  while (length < limit && name[length])
    ++length;
  return length;
}

}  // namespace

int32_t Tone::EncodeTone(unsigned char* out, size_t capacity) const {
  if (!out || instruction_count_ <= 0)
    return 0;
  const size_t name_length = NameLength(name_, kMaxNameLength);
  const int32_t count = instruction_count_;
  const int32_t patterns =
      (count + kPatternInstructions - 1) / kPatternInstructions;

  // The whole stream is sized first, so that a short buffer gets nothing
  // rather than a cut stream.
  size_t bits = 8 + 7 + 1 + 7 + 3 + 4 + 8 * name_length + 8;
  bits += static_cast<size_t>(patterns) * (3 + 2 + 4 + 8);
  for (int32_t i = 0; i < count; ++i)
    bits += LayoutOf(instructions_[i].kind).bits;
  const size_t bytes = (bits + 7) / 8 + 2;
  if (bytes > capacity)
    return 0;

  // The writer is given the stream's own length, so that nothing past the
  // stream is written.
  BitWriter writer(out, bytes);
  writer.Put(kCommandLength, 8);
  writer.Put(Top(kProgrammingCommand, 7), 7);
  writer.PadToByte();
  writer.Put(Top(kSoundCommand, 7), 7);
  writer.Put(Top(kBasicSong, 3), 3);
  writer.Put(static_cast<uint32_t>(name_length), 4);
  for (size_t i = 0; i < name_length; ++i)
    writer.Put(static_cast<unsigned char>(name_[i]), 8);
  writer.Put(static_cast<uint32_t>(patterns), 8);

  const uint32_t loop_bits = static_cast<uint32_t>(loop_value_) & 0x0Fu;
  for (int32_t pattern = 0; pattern < patterns; ++pattern) {
    const int32_t first = pattern * kPatternInstructions;
    const int32_t in_pattern = count - first < kPatternInstructions
                                   ? count - first
                                   : kPatternInstructions;
    // Pattern header 000, the pattern's number, the loop value and the
    // number of instructions.
    writer.Put(static_cast<uint32_t>(pattern % 4) << 12 | loop_bits << 8 |
                   static_cast<uint32_t>(in_pattern),
               3 + 2 + 4 + 8);
    for (int32_t i = first; i < first + in_pattern; ++i)
      PutRecord(writer, instructions_[i]);
  }
  writer.PadToByte();
  writer.Put(kCommandEnd, 8);
  writer.Put(kClosingByte, 8);
  return static_cast<int32_t>(writer.size());
}

}  // namespace brassfinch
