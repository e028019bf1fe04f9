#include "app/ToneRenderings.h"

#include <memory>

#include "base/PathNames.h"
#include "ringtone/Tone.h"
#include "ringtone/ToneMidi.h"
#include "ringtone/TonePerformance.h"
#include "ringtone/ToneWav.h"

namespace brassfinch {

std::vector<RenderedFile> WriteToneRenderings(Platform& platform,
                                              const JobRequest& request,
                                              const RenderingChoice& choice) {
  std::vector<RenderedFile> files;
  if ((!choice.midi && !choice.wav) ||
      !IsToneSource(platform.Paths(), request.path.c_str()))
    return files;
  // The tone is read again as the ringtone job read it: the same bytes
  // give the same instructions.
  auto tone = std::make_unique<Tone>();
  tone->LoadToneFile(platform, request.path.c_str());
  if (tone->instruction_count() <= 0)
    return files;
  auto performance = std::make_unique<TonePerformance>();
  performance->Perform(*tone);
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
    if (MakeOutputPathIn(platform.Paths(), request.path.c_str(),
                         request.output_folder, rendering.extension,
                         &file.path))
      file.written = rendering.write(platform, file.path.c_str(), *performance);
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace brassfinch
