/*
 * Packs tempos and note lengths into the stream's codes and stores instructions in the tone's
 * fixed array, where both adders share one capacity check.
 */
#include "ringtone/Tone.h"

#include <cstring>

namespace brassfinch {

// Rounds up, not to the nearest: 64 gives the entry 70 at index 9, returned as 72.
uint8_t TempoIndex(int32_t bpm) {
  uint8_t index = 31;
  for (uint8_t i = 0; i < 32; ++i) {
    if (kTempoTable[i] >= bpm) {
      index = i;
      break;
    }
  }
  return static_cast<uint8_t>(index << 3);
}

Tone::Tone() = default;

int Tone::Append(uint8_t kind,
                 uint8_t value,
                 uint8_t duration,
                 uint8_t specifier) {
  // A full tone keeps its first instructions; the rest of a long source is
  // still read, only not stored.
  if (instruction_count_ >= kMaxInstructions)
    return 0;
  instructions_[instruction_count_++] = {kind, value, duration, specifier};
  return 1;
}

int Tone::AddInstruction(uint8_t kind, uint8_t value) {
  return Append(kind, value, 0, 0);
}

int Tone::AddNote(uint8_t note_value, uint8_t duration, uint8_t specifier) {
  // The default is resolved now, so changing it later leaves stored notes alone.
  uint8_t divisor =
      duration == kDefaultDurationMark ? default_duration_ : duration;
  return Append(InstrNote, note_value, DurationCode(divisor), specifier);
}

uint8_t Tone::DurationCode(uint8_t divisor) {
  // Zero has no set bit to stop the loop below.
  if (divisor == 0)
    return 0;
  uint8_t zeros = 0;
  while ((divisor & 1) == 0) {
    divisor = static_cast<uint8_t>(divisor >> 1);
    ++zeros;
  }
  // 8 has three trailing zeros and gives 96.
  return static_cast<uint8_t>(zeros << 5);
}

void Tone::set_name(std::string_view name) {
  size_t length = 0;
  while (length < name.size() && length < kMaxNameLength && name[length])
    ++length;
  std::memcpy(name_, name.data(), length);
  name_[length] = 0;
}

// Name, instructions and current octave stay as they are.
void Tone::ResetDefaults() {
  default_octave_ = 6;
  tempo_ = 63;
  default_duration_ = 4;
}

}  // namespace brassfinch
