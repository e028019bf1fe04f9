#ifndef BRASSFINCH_RINGTONE_TONE_JOB_H_
#define BRASSFINCH_RINGTONE_TONE_JOB_H_

#include "base/Platform.h"

namespace brassfinch {

// Converts one ringtone source (text or raw stream) into a ".dat" ringtone
// byte stream beside it. Always 1.
int ConvertToneFile(Platform& platform, const char* path);

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_TONE_JOB_H_
