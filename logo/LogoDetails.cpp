/*
 * Copies a logo from a canvas into a value that previews read, and back into a canvas to be
 * written again, with the surface going over whole both ways and the size held to it on the way
 * out.
 */
#include "logo/LogoDetails.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace brassfinch {

int LogoDetails::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= LogoCanvas::kSurfaceWidth ||
      y >= LogoCanvas::kSurfaceHeight)
    return 0;
  const unsigned char byte =
      surface[static_cast<size_t>(y) * LogoCanvas::kRowStride +
              static_cast<size_t>(x / 8)];
  // With the leftmost pixel in bit 7, x = 10 reads the row's byte 1 and shifts it right by 7 - 2 =
  // 5.
  return byte >> (7 - x % 8) & 1;
}

void FillLogoDetails(const LogoCanvas& canvas, LogoDetails* logo) {
  logo->kind = canvas.kind();
  logo->width =
      std::clamp(canvas.logical_width(), 0, LogoCanvas::kSurfaceWidth);
  logo->height =
      std::clamp(canvas.logical_height(), 0, LogoCanvas::kSurfaceHeight);
  std::memcpy(logo->surface.data(), canvas.Surface(), logo->surface.size());
  logo->render = canvas.render_settings();
  logo->rendered = canvas.picture_rendered();
  logo->stretched = canvas.picture_stretched();
  logo->network = canvas.network();
}

void RestoreCanvas(const LogoDetails& logo, LogoCanvas* canvas) {
  std::memcpy(canvas->SurfaceRow(0), logo.surface.data(), logo.surface.size());
  canvas->SetLogicalSize(logo.width, logo.height);
  canvas->set_kind(logo.kind);
  canvas->set_network(logo.network);
}

}  // namespace brassfinch
