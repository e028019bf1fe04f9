#ifndef BRASSFINCH_TESTS_RINGTONE_TONE_TEST_SUPPORT_H_
#define BRASSFINCH_TESTS_RINGTONE_TONE_TEST_SUPPORT_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "ringtone/Tone.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {

// Bytes from a bit string such as "0000 0010  0100101 0"; characters other
// than 0 and 1 are ignored and the last byte is filled with 0 bits.
inline Bytes BitBytes(std::string_view bits) {
  Bytes bytes;
  int count = 0;
  for (char c : bits) {
    if (c != '0' && c != '1')
      continue;
    if (count % 8 == 0)
      bytes.push_back(0);
    if (c == '1')
      bytes.back() =
          static_cast<unsigned char>(bytes.back() | 0x80 >> (count % 8));
    ++count;
  }
  return bytes;
}

// A tone's instructions in hex, "40 06; 20 10 40 00": four bytes for a
// note, kind and value for every other kind.
inline std::string DescribeInstructions(const Tone& tone) {
  std::string text;
  char part[16];
  for (int32_t i = 0; i < tone.instruction_count(); ++i) {
    const ToneInstruction& in = tone.instructions()[i];
    if (in.kind == InstrNote)
      std::snprintf(part, sizeof(part), "%02X %02X %02X %02X", in.kind,
                    in.value, in.duration, in.specifier);
    else
      std::snprintf(part, sizeof(part), "%02X %02X", in.kind, in.value);
    if (i)
      text += "; ";
    text += part;
  }
  return text;
}

// The stream EncodeTone writes for `tone`, in a buffer that can hold any.
inline Bytes Encode(const Tone& tone) {
  unsigned char buffer[Tone::kMaxStreamBytes];
  int32_t size = tone.EncodeTone(buffer, sizeof(buffer));
  return Bytes(buffer, buffer + size);
}

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_RINGTONE_TONE_TEST_SUPPORT_H_
