// Any bytes decoded as a raw ringtone stream and encoded again must decode
// and encode to the very same bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ringtone/Tone.h"

using brassfinch::Tone;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tone tone;
  tone.DecodeRawTone(data, size);
  unsigned char stream[4096];
  int32_t length = tone.EncodeTone(stream, sizeof(stream));
  if (length == 0)
    return 0;
  Tone reread;
  if (!reread.DecodeRawTone(stream, static_cast<size_t>(length)))
    std::abort();
  unsigned char again[4096];
  if (reread.EncodeTone(again, sizeof(again)) != length ||
      std::memcmp(stream, again, static_cast<size_t>(length)) != 0)
    std::abort();
  return 0;
}
