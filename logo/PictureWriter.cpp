// A logo as a picture for people: its logical area in two colours.

#include "logo/PictureWriter.h"

#include <algorithm>
#include <cstring>

#include "logo/LogoCanvas.h"

namespace brassfinch {

OneBitPicture MakeLogoPicture(const LogoCanvas& canvas, bool lcd) {
  OneBitPicture picture;
  // Clamping keeps each row fetched below on the surface and turns a negative size into an empty
  // picture.
  picture.width =
      std::clamp(canvas.logical_width(), 0, LogoCanvas::kSurfaceWidth);
  picture.height =
      std::clamp(canvas.logical_height(), 0, LogoCanvas::kSurfaceHeight);
  if (lcd)
    picture.colours[0] = kLcdOffColour;
  // One zero size empties both; returning here keeps row_bytes - 1 below from being taken on an
  // empty row.
  if (picture.width == 0 || picture.height == 0) {
    picture.width = picture.height = 0;
    return picture;
  }
  picture.row_bytes = static_cast<size_t>(LogoCanvas::RowBytes(picture.width));
  picture.rows.resize(picture.row_bytes * picture.height);
  const unsigned char mask = LogoCanvas::LastByteMask(picture.width);
  for (int32_t y = 0; y < picture.height; ++y) {
    unsigned char* row = picture.rows.data() + picture.row_bytes * y;
    std::memcpy(row, canvas.SurfaceRow(y), picture.row_bytes);
    // Surface pixels right of the logo can share this byte; at width 10 only its top two bits
    // stay.
    row[picture.row_bytes - 1] &= mask;
  }
  return picture;
}

}  // namespace brassfinch
