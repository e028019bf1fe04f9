// For systems without picture decoders of their own: PNG and GIF files are
// refused like any file that cannot be decoded.

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/PictureFile.h"
#include "logo/PictureRows.h"
#include "logo/PictureWriter.h"

namespace brassfinch {

std::unique_ptr<PictureRows> OpenSystemPicture(PictureFormat,
                                               std::unique_ptr<InputFile>,
                                               JobControl* control) {
  if (control)
    control->SetReason(kReasonNoPictureDecoder);
  return nullptr;
}

int EncodeSystemPng(const OneBitPicture&,
                    std::vector<unsigned char>*,
                    JobControl* control) {
  return FailWith(control, kReasonNoPngEncoder);
}

}  // namespace brassfinch
