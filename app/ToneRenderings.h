#ifndef BRASSFINCH_APP_TONE_RENDERINGS_H_
#define BRASSFINCH_APP_TONE_RENDERINGS_H_

#include <string>
#include <vector>

#include "app/JobRequest.h"
#include "base/Platform.h"

namespace brassfinch {

// Which renderings of a ringtone to write beside its ".dat", for hearing it.
struct RenderingChoice {
  int midi = 0;  // NAME.mid, a Standard MIDI File
  int wav = 0;   // NAME.wav, the square-wave sound
};

// One rendering file and what became of it.
struct RenderedFile {
  // Empty when the name would be too long for the platform.
  std::string path;
  int written = 0;
};

// Writes the chosen renderings of the ringtone that `result` says the job
// for `request` wrote, made from the stream as written (as Play hears it),
// into the folder its ".dat" goes to, each replacing any file of that name
// whole. Only a result that holds a tune has renderings: nothing is written
// for a source that gave no instruction, nor for a logo source, and the
// result is then empty. Otherwise one entry per rendering chosen, MIDI
// first.
std::vector<RenderedFile> WriteToneRenderings(Platform& platform,
                                              const JobRequest& request,
                                              const JobResult& result,
                                              const RenderingChoice& choice);

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_TONE_RENDERINGS_H_
