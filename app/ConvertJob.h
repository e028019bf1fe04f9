#ifndef BRASSFINCH_APP_CONVERT_JOB_H_
#define BRASSFINCH_APP_CONVERT_JOB_H_

#include "app/ConverterWindow.h"
#include "app/JobRequest.h"
#include "base/JobControl.h"
#include "base/PathNames.h"
#include "base/Platform.h"

namespace brassfinch {

// The settings of the window's controls, read once: "Stretch to fit" and
// the output-format choice, a later radio button overriding an earlier
// one. The request's path is left empty.
JobRequest ReadJobSettings(const ConverterWindow& window);

// The radio button that stands for an output choice: how a window shows
// the settings it was started with.
int ControlIdForChoice(OutputChoice choice);

// Converts one file: ringtone sources (".txt", ".rtx") to ".dat",
// everything else to a native logo ".vkt" (app/LogoJob.h); a file name
// without "." is skipped. The output goes beside the source or into the
// request's folder. `control` (may be null) hears the progress and can
// stop the job between blocks of rows; a stopped job writes nothing.
JobResult ConvertFile(Platform& platform,
                      const JobRequest& request,
                      JobControl* control);

// Converts one dropped file at once, with the window's settings as they are
// now, as ConvertFile does; nothing is reported.
void DispatchDroppedFile(ConverterWindow& window, const char* path);

// 1 when the job for `path` is the ringtone job: a ".txt", ".rtx", ".mid"
// or ".midi" name.
int IsToneSource(const PathStyle& style, const char* path);
// 1 for a ".dat" name: a ringtone stream, read by the ringtone job when a
// tune type is asked for (a drop sends it to the logo job, as it always
// has).
int IsStreamFile(const PathStyle& style, const char* path);

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_CONVERT_JOB_H_
