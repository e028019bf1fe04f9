#ifndef BRASSFINCH_RINGTONE_TONE_JOB_H_
#define BRASSFINCH_RINGTONE_TONE_JOB_H_

#include "base/FileIo.h"
#include "base/JobControl.h"
#include "base/Platform.h"

namespace brassfinch {

struct ToneDetails;

// Converts one ringtone source (text or raw stream) into the ".dat"
// ringtone byte stream at `output`. A source that gave no instruction
// counts as giving nothing. `control` may be null. `details`, when given,
// gets the tone written and the stream as written.
JobOutcome ConvertToneSource(Platform& platform,
                             const char* path,
                             const char* output,
                             JobControl* control,
                             ToneDetails* details = nullptr);

// Converts one ringtone source into a ".dat" beside it, for callers that
// want no result. Always 1.
int ConvertToneFile(Platform& platform, const char* path);

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_TONE_JOB_H_
