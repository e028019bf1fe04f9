#include "ringtone/ToneJob.h"

#include <string>

#include "base/PathNames.h"
#include "ringtone/Tone.h"
#include "ringtone/ToneDetails.h"

namespace brassfinch {

JobOutcome ConvertToneSource(Platform& platform,
                             const char* path,
                             const char* output,
                             JobControl* control,
                             ToneDetails* details) {
  Tone tone;
  // A raw song that breaks off keeps the instructions before the fault,
  // and those are written; text in which no instruction was found, a raw
  // stream without a song and a file that cannot be read give nothing.
  tone.LoadToneFile(platform, path, control);
  const int loaded = tone.instruction_count() > 0;
  unsigned char stream[Tone::kMaxStreamBytes];
  const int32_t size = tone.EncodeTone(stream, sizeof(stream));
  if (details)
    FillToneDetails(tone, stream, static_cast<size_t>(size), details);
  return WriteJobOutput(platform, output, stream, static_cast<size_t>(size),
                        loaded, control);
}

int ConvertToneFile(Platform& platform, const char* path) {
  std::string output;
  if (MakeOutputPathIn(platform.Paths(), path, std::string(), ".dat", &output))
    ConvertToneSource(platform, path, output.c_str(), nullptr);
  return 1;
}

}  // namespace brassfinch
