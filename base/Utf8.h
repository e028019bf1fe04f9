#ifndef BRASSFINCH_BASE_UTF8_H_
#define BRASSFINCH_BASE_UTF8_H_

#include <cstddef>
#include <string_view>

namespace brassfinch {

// The length of the well-formed UTF-8 character at `at` of `text` (1 to
// 4); 0 when the bytes there are none: a stray byte, a sequence broken off
// by another byte or by the end, an overlong form or a surrogate.
inline size_t Utf8CharacterLength(std::string_view text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead < 0x80) {
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() - at < length)
    return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[at + i]);
    if (byte < low || byte > high)
      return 0;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_UTF8_H_
