#include "logo/LogoCanvas.h"

namespace brassfinch {

// FIXME: startup logos are not read yet.
int LogoCanvas::LoadStartupLogo(Platform&, const char*) {
  return 0;
}

int LogoCanvas::DrawLcdBands(int32_t, int32_t, const unsigned char*) {
  return 0;
}

}  // namespace brassfinch
