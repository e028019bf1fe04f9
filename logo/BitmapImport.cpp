// Bitmap files as logos: the picture's size picks the logo's size and kind,
// then the picture is copied or stretched into the canvas and every colour
// reduced to black or background.

#include <algorithm>

#include "logo/BitmapScaler.h"
#include "logo/BmpDecoder.h"
#include "logo/LogoCanvas.h"

namespace brassfinch {
namespace {

// Copies the picture's top-left corner, pixel for pixel, as far as the
// surface reaches.
void CopyPicture(BitmapPicture& picture, LogoCanvas& canvas) {
  const int32_t columns = std::min(picture.width(), LogoCanvas::kSurfaceWidth);
  const int32_t rows = std::min(picture.height(), LogoCanvas::kSurfaceHeight);
  if (!picture.StartRows(columns, rows))
    return;
  const int step = picture.pixel_bytes();
  const int32_t direction = picture.top_down() ? 1 : -1;
  BitmapRows batch;
  while (picture.NextRows(&batch)) {
    for (int32_t i = 0; i < batch.count; ++i) {
      const int32_t y = batch.y + direction * i;
      if (y < 0 || y >= LogoCanvas::kSurfaceHeight)
        continue;
      const unsigned char* row = batch.pixels + batch.stride * i;
      unsigned char* packed = canvas.SurfaceRow(y);
      for (int32_t x = 0; x < columns; ++x) {
        const unsigned char* p = row + step * x;
        if (IsDark(p[0], p[1], p[2]))
          packed[x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
      }
    }
  }
}

// Scales the whole picture to the logical size.
void StretchPicture(BitmapPicture& picture, LogoCanvas& canvas) {
  const int32_t width =
      std::min(canvas.logical_width(), LogoCanvas::kSurfaceWidth);
  const int32_t height =
      std::min(canvas.logical_height(), LogoCanvas::kSurfaceHeight);
  if (width <= 0 || height <= 0)
    return;
  if (!picture.StartRows(picture.width(), picture.height()))
    return;
  BitmapScaler scaler;
  if (!scaler.Start(picture.width(), picture.height(), width, height,
                    picture.pixel_bytes())) {
    picture.MarkFailed();
    return;
  }
  BitmapRows batch;
  while (picture.NextRows(&batch))
    scaler.AddRows(batch.pixels, batch.stride, batch.count);
  // Rows arrive in the file's order: bottom-up files give the bottom
  // target row first.
  for (int32_t row = 0; row < scaler.rows_done(); ++row) {
    const int32_t y = picture.top_down() ? row : height - 1 - row;
    for (int32_t x = 0; x < width; ++x)
      canvas.SetPixel(x, y, scaler.Dark(x, row));
  }
}

}  // namespace

int LogoCanvas::LoadBitmapFile(Platform& platform,
                               const char* path,
                               int stretch,
                               OutputChoice choice) {
  BitmapPicture picture;
  if (!picture.Open(platform, path))
    return 0;
  // Drawn aside, so that a file whose pixel data turns out to be damaged
  // leaves this canvas as it was.
  LogoCanvas drawn(*this);
  drawn.DrawBitmap(picture, stretch, choice);
  if (picture.failed())
    return 0;
  *this = drawn;
  return 1;
}

int LogoCanvas::DrawBitmap(BitmapPicture& picture,
                           int stretch,
                           OutputChoice choice) {
  Clear();
  ApplyOutputChoice(choice, picture.width(), picture.height());
  if (stretch)
    StretchPicture(picture, *this);
  else
    CopyPicture(picture, *this);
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
