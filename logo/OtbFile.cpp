#include "logo/LogoCanvas.h"

namespace brassfinch {

// FIXME: OTA bitmaps are not read yet.
int LogoCanvas::LoadOtbFile(Platform&, const char*, int, OutputChoice) {
  return 0;
}

int LogoCanvas::ReadOtbBitmap(const unsigned char*, size_t) {
  return 0;
}

}  // namespace brassfinch
