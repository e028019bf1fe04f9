// Any text through the ringtone text parser; whatever tone it makes must
// encode to a stream that reads back to the same stream.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ringtone/Tone.h"

using brassfinch::Tone;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > Tone::kMaxSourceBytes)
    size = Tone::kMaxSourceBytes;
  Tone tone;
  tone.ParseToneText(
      std::string_view(reinterpret_cast<const char*>(data), size));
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
