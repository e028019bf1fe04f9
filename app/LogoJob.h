#ifndef BRASSFINCH_APP_LOGO_JOB_H_
#define BRASSFINCH_APP_LOGO_JOB_H_

#include <cstddef>

#include "app/JobRequest.h"
#include "base/JobControl.h"
#include "base/Platform.h"
#include "logo/LogoCanvas.h"

namespace brassfinch {

// How the window's settings reach a loader.
enum class SettingsUse {
  // The source carries its own size and kind; the settings are not used.
  kNone,
  // The output choice decides size and kind; "Stretch to fit" is ignored.
  kChoice,
  // The output choice decides size and kind, and "Stretch to fit" applies.
  kChoiceAndStretch,
  // Read as a 72 x 14 bitmap with "Auto" and no stretching, whatever the
  // window shows; the size stays 72 x 14 when the picture cannot be
  // decoded.
  kFixedAuto,
};

// One row of the load table: the ending of the path (compared without
// regard to case), the loader, and how the settings apply to it.
struct LoadRow {
  const char* ending;
  int (*load)(LogoCanvas& canvas,
              Platform& platform,
              const char* path,
              int stretch,
              OutputChoice choice,
              JobControl* control);
  SettingsUse settings;
};

// The row of the load table for `path`: the first, in the table's order,
// whose ending the path has; null when no row fits.
const LoadRow* FindLoadRow(const char* path);

// The logo job, for any path with an extension: the load table's loader
// draws into a new canvas, which is written as a native file beside the
// source or into the request's folder. `control` (may be null) hears the
// progress and can stop the job between blocks of rows; a stopped job
// writes nothing.
JobResult ConvertLogoJob(Platform& platform,
                         const JobRequest& request,
                         JobControl* control);

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_LOGO_JOB_H_
