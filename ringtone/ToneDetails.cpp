#include "ringtone/ToneDetails.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace brassfinch {

void FillToneDetails(const Tone& tone,
                     const unsigned char* stream,
                     size_t encoded_bytes,
                     ToneDetails* details) {
  details->name = tone.name();
  details->instructions = tone.instruction_count();
  details->notes = tone.note_count();
  // The encoder puts up to kPatternInstructions instructions in each
  // pattern; an empty tone is no stream at all.
  details->patterns = (details->instructions + Tone::kPatternInstructions - 1) /
                      Tone::kPatternInstructions;
  details->bytes = std::min(encoded_bytes, details->stream.size());
  details->stream = {};
  if (stream)
    std::memcpy(details->stream.data(), stream, details->bytes);
}

int PerformWrittenTone(const ToneDetails& details, TonePerformance* out) {
  // A tone is too large for the stack of a thread.
  std::unique_ptr<Tone> decoded(new (std::nothrow) Tone);
  if (!decoded)
    return 0;
  if (details.bytes > 0)
    decoded->DecodeRawTone(details.stream.data(), details.bytes);
  out->Perform(*decoded);
  return 1;
}

}  // namespace brassfinch
