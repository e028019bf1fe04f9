#include "logo/LogoCanvas.h"

namespace brassfinch {

// FIXME: pixel-text logos are not read yet.
int LogoCanvas::LoadPixelTextLogo(Platform&, const char*) {
  return 0;
}

int LogoCanvas::ReadPixelTextBytes(const unsigned char*, size_t) {
  return 0;
}

}  // namespace brassfinch
