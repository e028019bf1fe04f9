// A logo as a picture of the handset's screen, for thumbnails.

#include "app/LogoPicture.h"

#include "app/ResultsList.h"
#include "logo/LogoCanvas.h"

namespace brassfinch {

// Resets the picture first, so a refused size or a logo without pixels leaves it empty, whatever
// it held before.
int DrawLogoPicture(const LogoDetails& logo, int32_t size, LogoPicture* out) {
  *out = LogoPicture();
  if (size < 1 || size > kMaxLogoPictureSize)
    return 0;
  // An 84 x 48 logo in a size of 256 gets min(3, 5) = 3, hence a picture of 252 x 144.
  const int zoom = PreviewZoom(logo.width, logo.height, size, size);
  if (zoom == 0)
    return 1;
  const int32_t width = logo.width * zoom;
  const int32_t height = logo.height * zoom;
  out->rgb.resize(static_cast<size_t>(width) * height * 3);
  constexpr uint32_t kGreen = LogoCanvas::kBackgroundColour;
  unsigned char* at = out->rgb.data();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Whole division repeats each logo pixel: at zoom 3, columns 0 to 2 all read logo column 0.
      const uint32_t colour = logo.Pixel(x / zoom, y / zoom) ? 0 : kGreen;
      *at++ = static_cast<unsigned char>(colour >> 16);
      *at++ = static_cast<unsigned char>(colour >> 8);
      *at++ = static_cast<unsigned char>(colour);
    }
  }
  out->width = width;
  out->height = height;
  out->zoom = zoom;
  return 1;
}

}  // namespace brassfinch
