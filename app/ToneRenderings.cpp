#include "app/ToneRenderings.h"

#include <memory>

#include "base/PathNames.h"
#include "ringtone/ToneDetails.h"
#include "ringtone/ToneMidi.h"
#include "ringtone/TonePerformance.h"
#include "ringtone/ToneWav.h"

namespace brassfinch {

std::vector<RenderedFile> WriteToneRenderings(Platform& platform,
                                              const JobRequest& /*request*/,
                                              const JobResult& result,
                                              const RenderingChoice& choice) {
  std::vector<RenderedFile> files;
  const ToneDetails& tone = result.details.tone;
  // Only a tune that is in its ".dat" is rendered: a source that gave
  // nothing, or whose old output was kept, writes nothing beside it either.
  if ((!choice.midi && !choice.wav) || !HoldsConversion(result.outcome) ||
      result.details.kind != JobDetails::Kind::kTone || tone.notes <= 0)
    return files;
  auto performance = std::make_unique<TonePerformance>();
  if (!PerformWrittenTone(tone, performance.get()))
    return files;
  const struct {
    int chosen;
    const char* extension;
    int (*write)(Platform&, const char*, const TonePerformance&);
  } kRenderings[] = {
      {choice.midi, ".mid", WriteMidiFile},
      {choice.wav, ".wav", WriteWavFile},
  };
  for (const auto& rendering : kRenderings) {
    if (!rendering.chosen)
      continue;
    RenderedFile file;
    // Named after the ".dat" written, which a drop may have numbered.
    if (MakeOutputPathIn(platform.Paths(), result.output.c_str(), std::string(),
                         rendering.extension, &file.path))
      file.written = rendering.write(platform, file.path.c_str(), *performance);
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace brassfinch
