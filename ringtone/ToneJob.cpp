#include "ringtone/ToneJob.h"

#include <string>

#include "base/FileIo.h"
#include "base/PathNames.h"
#include "ringtone/Tone.h"

namespace brassfinch {

int ConvertToneFile(Platform& platform, const char* path) {
  Tone tone;
  // Whatever the source gave, even nothing, is written: a source that did
  // not load leaves an empty ".dat".
  OpenFailureWatch watch(platform);
  tone.LoadToneFile(watch, path);

  std::string output;
  if (!MakeOutputPath(platform.Paths(), path, ".dat", &output))
    return 1;
  unsigned char stream[4096];
  const int32_t size = tone.EncodeTone(stream, sizeof(stream));
  WriteJobOutput(watch, output.c_str(), stream, static_cast<size_t>(size));
  return 1;
}

}  // namespace brassfinch
