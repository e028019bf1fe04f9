#include "ringtone/Tone.h"

#include <cstring>

namespace brassfinch {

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

void Tone::set_name(std::string_view name) {
  size_t length = 0;
  while (length < name.size() && length < kMaxNameLength && name[length])
    ++length;
  std::memcpy(name_, name.data(), length);
  name_[length] = 0;
}

void Tone::ResetDefaults() {
  default_octave_ = 6;
  tempo_ = 63;
  default_duration_ = 4;
}

}  // namespace brassfinch
