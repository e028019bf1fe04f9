/*
 * Keeps a one-bit picture on a fixed surface, with a logical size and a kind recorded beside it.
 * Single pixels are bounded by the surface, not by the logical size, and changing that size
 * neither moves nor clears pixels.
 */
#include "logo/LogoCanvas.h"

#include <cstring>

#include "base/ByteReader.h"
#include "base/JobControl.h"
#include "base/JobReasons.h"

namespace brassfinch {

LogoCanvas::LogoCanvas() {
  Clear();
}

// Wipes the pixels alone; the logical size, kind and network code stay.
int LogoCanvas::Clear() {
  std::memset(surface_, 0, sizeof(surface_));
  return 1;
}

int LogoCanvas::SetPixel(int32_t x, int32_t y, int on) {
  // A pixel off the surface is dropped and still counts as success, so callers can draw over the
  // edge without clipping.
  if (x < 0 || x >= kSurfaceWidth || y < 0 || y >= kSurfaceHeight)
    return 1;
  // For x = 10 the pixel is in byte 1, under mask 0x80 >> 2 = 0x20.
  unsigned char mask = static_cast<unsigned char>(0x80u >> (x % 8));
  unsigned char& byte = SurfaceRow(y)[x / 8];
  if (on)
    byte |= mask;
  else
    byte &= static_cast<unsigned char>(~mask);
  return 1;
}

int LogoCanvas::GetPixel(int32_t x, int32_t y) const {
  if (x < 0 || x >= kSurfaceWidth || y < 0 || y >= kSurfaceHeight)
    return 0;
  return SurfaceRow(y)[x / 8] >> (7 - x % 8) & 1;
}

int LogoCanvas::SetLogicalSize(int32_t width, int32_t height) {
  logical_width_ = width;
  logical_height_ = height;
  return 1;
}

int LogoCanvas::TakePackedRows(ByteReader* reader,
                               int32_t width,
                               int32_t height,
                               JobControl* control) {
  if (width > kSurfaceWidth || height > kSurfaceHeight)
    return FailWith(control, kReasonTooLarge);
  // 72 pixels take (72 - 1) / 8 + 1 = 9 bytes, so 14 rows need 126. They lie end to end in the
  // source while surface rows start 20 bytes apart, hence the copy row by row.
  const size_t row_bytes = static_cast<size_t>(RowBytes(width));
  const unsigned char* rows;
  if (!reader->ReadSpan(row_bytes * height, &rows))
    return FailWith(control, kReasonCutShort);
  SetLogicalSize(width, height);
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(SurfaceRow(y), rows + row_bytes * y, row_bytes);
  return 1;
}

int LogoCanvas::ApplyOutputChoice(OutputChoice choice,
                                  int32_t source_width,
                                  int32_t source_height) {
  switch (choice) {
    case OutputChoice::Auto:
      // Width decides first: 80 x 10 becomes Startup although it is low enough for Network. At 72
      // or narrower the height decides, 15 rows or more giving Logo3210.
      if (source_width > 72) {
        SetLogicalSize(84, 48);
        kind_ = LogoKind::Startup;
      } else if (source_height > 14) {
        SetLogicalSize(72, 28);
        kind_ = LogoKind::Logo3210;
      } else {
        SetLogicalSize(72, 14);
        kind_ = LogoKind::Network;
      }
      break;
    case OutputChoice::GroupGraphic:
      // A group graphic is written with the network kind.
      SetLogicalSize(72, 14);
      kind_ = LogoKind::Network;
      break;
    case OutputChoice::Logo3210:
      SetLogicalSize(72, 28);
      kind_ = LogoKind::Logo3210;
      break;
    case OutputChoice::StartupGraphic:
      SetLogicalSize(84, 48);
      kind_ = LogoKind::Startup;
      break;
  }
  return 1;
}

}  // namespace brassfinch
