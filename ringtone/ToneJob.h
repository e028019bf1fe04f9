#ifndef BRASSFINCH_RINGTONE_TONE_JOB_H_
#define BRASSFINCH_RINGTONE_TONE_JOB_H_

#include <string>

#include "base/FileIo.h"
#include "base/JobControl.h"
#include "base/Platform.h"

namespace brassfinch {

struct JobDetails;

// Converts one ringtone source (text or raw stream) into a ".dat" ringtone
// byte stream beside it, or into `folder` when that is not empty, whose
// path goes to `output`. A source that gave no instruction counts as giving
// nothing. `control` may be null. `details`, when given, gets the tone
// written and the stream's size.
JobOutcome ConvertToneSource(Platform& platform,
                             const char* path,
                             const std::string& folder,
                             JobControl* control,
                             std::string* output,
                             JobDetails* details = nullptr);

// The same, for callers that want no result. Always 1.
int ConvertToneFile(Platform& platform, const char* path);

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_TONE_JOB_H_
