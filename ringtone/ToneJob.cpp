#include "ringtone/ToneJob.h"

namespace brassfinch {

// FIXME: ringtones are not converted yet.
int ConvertToneFile(Platform&, const char*) {
  return 1;
}

}  // namespace brassfinch
