#ifndef BRASSFINCH_LOGO_LOGO_DETAILS_H_
#define BRASSFINCH_LOGO_LOGO_DETAILS_H_

#include <array>
#include <cstdint>
#include <optional>

#include "logo/LogoCanvas.h"

namespace brassfinch {

// A logo as it was written: what a preview draws and a result line names.
struct LogoDetails {
  LogoKind kind = LogoKind::Network;
  // The logical size, held to the surface, as the native file's header
  // gives it.
  int32_t width = 0;
  int32_t height = 0;
  // A copy of the canvas's whole surface, rows of LogoCanvas::kRowStride
  // bytes, the leftmost pixel in each byte's top bit.
  std::array<unsigned char, LogoCanvas::kSurfaceBytes> surface = {};
  // The network code of a ".nol" source, for writing one again.
  NetworkCode network;
  // The kind that was chosen, where the header says another: a group
  // graphic chosen is written with a network logo's header, as group
  // graphics of the choice always have been, and is still called one.
  std::optional<LogoKind> chosen_kind;

  // How a picture source was rendered, when it was one, and whether it was
  // stretched (its placement applied).
  RenderSettings render;
  bool rendered = false;
  bool stretched = false;

  // 1 when the pixel is on (black); 0 off, or outside the surface.
  int Pixel(int32_t x, int32_t y) const;
  // The kind a line and a caption name: the one chosen, else the header's.
  LogoKind named_kind() const { return chosen_kind.value_or(kind); }
};

// Calls `draw(row, first, end)` for each run of pixels that are on, row by
// row, within the logical size: columns first to end - 1 of `row`. A
// preview paints each as one rectangle.
template <typename Draw>
void ForEachOnRun(const LogoDetails& logo, Draw draw) {
  for (int32_t row = 0; row < logo.height; ++row) {
    for (int32_t column = 0; column < logo.width;) {
      if (!logo.Pixel(column, row)) {
        ++column;
        continue;
      }
      int32_t end = column;
      while (end < logo.width && logo.Pixel(end, row))
        ++end;
      draw(row, column, end);
      column = end;
    }
  }
}

// The details of a canvas about to be written.
void FillLogoDetails(const LogoCanvas& canvas, LogoDetails* logo);

// The canvas the details were made from, for writing the logo again in
// another format: the same surface, logical size, kind and network code.
void RestoreCanvas(const LogoDetails& logo, LogoCanvas* canvas);

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_LOGO_DETAILS_H_
