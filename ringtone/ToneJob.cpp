#include "ringtone/ToneJob.h"

#include "app/JobDetails.h"
#include "base/PathNames.h"
#include "ringtone/Tone.h"

namespace brassfinch {

JobOutcome ConvertToneSource(Platform& platform,
                             const char* path,
                             const std::string& folder,
                             JobControl* control,
                             std::string* output,
                             JobDetails* details) {
  if (!MakeOutputPathIn(platform.Paths(), path, folder, ".dat", output)) {
    if (control)
      control->SetReason("the output name would be too long");
    return JobOutcome::kSkipped;
  }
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
  return WriteJobOutput(platform, output->c_str(), stream,
                        static_cast<size_t>(size), loaded, control);
}

int ConvertToneFile(Platform& platform, const char* path) {
  std::string output;
  ConvertToneSource(platform, path, std::string(), nullptr, &output);
  return 1;
}

}  // namespace brassfinch
