#ifndef BRASSFINCH_APP_CONVERT_JOB_H_
#define BRASSFINCH_APP_CONVERT_JOB_H_

#include <string>

#include "app/ConverterWindow.h"
#include "app/JobDetails.h"
#include "base/FileIo.h"
#include "base/JobControl.h"
#include "base/Platform.h"
#include "logo/LogoCanvas.h"

namespace brassfinch {

// One file to convert, with the window's settings as they were when it was
// dropped: they hold for every file of that drop, however long the files
// before it take.
struct JobRequest {
  std::string path;
  OutputChoice choice = OutputChoice::Auto;
  int stretch = 0;
  // The folder the output goes into under the source's file name; empty
  // for beside the source, as the windows always write.
  std::string output_folder;
};

// What one job did, in plain values that any window or printer can show.
struct JobResult {
  std::string source;
  // The output's path; empty when none could be formed.
  std::string output;
  JobOutcome outcome = JobOutcome::kSkipped;
  // Why the source gave nothing or the output was left alone, for people;
  // null when all went well. Always a string with static lifetime.
  const char* reason = nullptr;
  // What was written (the logo or the tone, blank or empty ones too), and
  // any remark on what of the source was left out.
  JobDetails details;
};

// The settings of the window's controls, read once: "Stretch to fit" and
// the output-format choice, a later radio button overriding an earlier
// one. The request's path is left empty.
JobRequest ReadJobSettings(const ConverterWindow& window);

// Converts one file: ringtone sources (".txt", ".rtx") to ".dat",
// everything else to a native logo ".vkt"; a file name without "." is
// skipped. The output goes beside the source or into the request's folder.
// `control` (may be null) hears the progress and can stop the job
// between blocks of rows; a stopped job writes nothing.
JobResult ConvertFile(Platform& platform,
                      const JobRequest& request,
                      JobControl* control);

// 1 when the job for `path` is the ringtone job: a ".txt" or ".rtx" name.
int IsToneSource(const PathStyle& style, const char* path);

// The logo job alone, for any path with an extension: the load table's
// loader draws into a new canvas, which is written as a native file beside
// the source or into the request's folder.
JobResult ConvertLogoJob(Platform& platform,
                         const JobRequest& request,
                         JobControl* control);

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_CONVERT_JOB_H_
