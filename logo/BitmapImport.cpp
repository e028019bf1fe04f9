#include "logo/LogoCanvas.h"

namespace brassfinch {

// FIXME: bitmaps are not decoded yet.
int LogoCanvas::LoadBitmapFile(Platform&, const char*, int, OutputChoice) {
  return 0;
}

int LogoCanvas::DrawBitmap(BitmapPicture&, int, OutputChoice) {
  return 1;
}

int LogoCanvas::RejectJpegFile(Platform& platform,
                               const char*,
                               int,
                               OutputChoice) {
  platform.Beep();
  return 0;
}

}  // namespace brassfinch
