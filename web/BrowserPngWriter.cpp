// The page has no PNG encoder of its own yet: a logo asked for as PNG is
// refused, as on a system without one.

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/PictureWriter.h"

namespace brassfinch {

int EncodeSystemPng(const OneBitPicture&,
                    std::vector<unsigned char>*,
                    JobControl* control) {
  return FailWith(control, kReasonNoPngEncoder);
}

}  // namespace brassfinch
