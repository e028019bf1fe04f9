// Writes a tone as a ringtone byte stream: the ringing-tone-programming
// command, one sound command holding a basic song of up to seven patterns,
// then the command end and a closing 0x01.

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

// Bits of one instruction record, identifier included.
size_t RecordBits(const ToneInstruction& instruction) {
  switch (instruction.kind) {
    case InstrNote:
      return 3 + 4 + 3 + 2;
    case InstrScale:
    case InstrStyle:
      return 3 + 2;
    case InstrTempo:
      return 3 + 5;
    case InstrVolume:
      return 3 + 4;
    default:
      return 3;
  }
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
    bits += RecordBits(instructions_[i]);
  const size_t bytes = (bits + 7) / 8 + 2;
  if (bytes > capacity)
    return 0;

  size_t p = 0;
  p = WriteField(out, capacity, p, kCommandLength, 8);
  p = WriteField(out, capacity, p, kProgrammingCommand, 7);
  p = PadToByte(out, capacity, p);
  p = WriteField(out, capacity, p, kSoundCommand, 7);
  p = WriteField(out, capacity, p, kBasicSong, 3);
  p = WriteField(out, capacity, p, static_cast<unsigned char>(name_length << 4),
                 4);
  p = WriteBits(out, capacity, p, reinterpret_cast<const unsigned char*>(name_),
                8 * name_length);
  p = WriteField(out, capacity, p, static_cast<unsigned char>(patterns), 8);

  const auto loop_bits =
      static_cast<unsigned char>(static_cast<uint32_t>(loop_value_) << 4);
  for (int32_t pattern = 0; pattern < patterns; ++pattern) {
    const int32_t first = pattern * kPatternInstructions;
    const int32_t in_pattern = count - first < kPatternInstructions
                                   ? count - first
                                   : kPatternInstructions;
    p = WriteField(out, capacity, p, 0x00, 3);  // pattern header
    p = WriteField(out, capacity, p,
                   static_cast<unsigned char>((pattern % 4) << 6), 2);
    p = WriteField(out, capacity, p, loop_bits, 4);
    p = WriteField(out, capacity, p, static_cast<unsigned char>(in_pattern), 8);
    for (int32_t i = first; i < first + in_pattern; ++i) {
      const ToneInstruction& instruction = instructions_[i];
      p = WriteField(out, capacity, p, instruction.kind, 3);
      switch (instruction.kind) {
        case InstrNote:
          p = WriteField(out, capacity, p, instruction.value, 4);
          p = WriteField(out, capacity, p, instruction.duration, 3);
          p = WriteField(out, capacity, p, instruction.specifier, 2);
          break;
        case InstrScale:
          p = WriteField(out, capacity, p,
                         static_cast<unsigned char>(instruction.value << 6), 2);
          break;
        case InstrStyle:
          p = WriteField(out, capacity, p, instruction.value, 2);
          break;
        case InstrTempo:
          p = WriteField(out, capacity, p, instruction.value, 5);
          break;
        case InstrVolume:
          p = WriteField(out, capacity, p,
                         static_cast<unsigned char>(instruction.value << 4), 4);
          break;
        default:
          break;
      }
    }
  }
  p = PadToByte(out, capacity, p);
  p = WriteField(out, capacity, p, kCommandEnd, 8);
  p = WriteField(out, capacity, p, kClosingByte, 8);
  return static_cast<int32_t>(p / 8);
}

}  // namespace brassfinch
