// OTA bitmap files: an info field of bytes with the top bit set, ended by
// one with it clear; then width, height and depth bytes; then one packed row
// per line of the picture, in the canvas's own row layout. The picture
// carries no kind: the window's output choice decides size and kind. With
// no signature of its own, the format is checked for what it fixes: a depth
// of one bit, a picture with pixels, rows as long as the picture needs, and
// bytes that are plainly no other file.

#include <algorithm>

#include "base/ByteReader.h"
#include "base/FileIo.h"
#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "base/LookAlike.h"
#include "logo/LogoCanvas.h"

namespace brassfinch {
namespace {

// Taller pictures are cut to this many rows.
constexpr int32_t kOtbMaxRows = 48;

}  // namespace

int LogoCanvas::LoadOtbFile(Platform& platform,
                            const char* path,
                            int /*stretch*/,
                            OutputChoice choice,
                            JobControl* control) {
  // A refused picture is treated like a file that cannot be opened: the
  // output choice is not applied and the canvas stays as it was.
  if (!ReadHeadWith(platform, path, control, &LogoCanvas::ReadOtbBitmap))
    return 0;
  // The picture is never scaled, so "Stretch to fit" plays no part.
  ApplyOutputChoice(choice, logical_width_, logical_height_);
  return 1;
}

int LogoCanvas::ReadOtbBitmap(const unsigned char* bytes,
                              size_t count,
                              JobControl* control) {
  // Bytes past the head limit are never looked at, so that bytes in memory
  // load exactly as the same file would.
  ByteReader reader(bytes, std::min(count, kHeadBytes));
  if (reader.Remaining() == 0)
    return FailWith(control, kReasonEmpty);
  if (const char* reason =
          LookAlikeReason(bytes, reader.Remaining(), ExpectedBytes::kBinary))
    return FailWith(control, reason);
  unsigned char info;
  do {
    if (!reader.ReadByte(&info))
      return FailWith(control, kReasonCutShort);
  } while (info & 0x80);
  unsigned char width, height, depth;
  if (!reader.ReadByte(&width) || !reader.ReadByte(&height) ||
      !reader.ReadByte(&depth))
    return FailWith(control, kReasonCutShort);
  if (depth != 1)
    return FailWith(control, kReasonNotOtb);
  if (width == 0 || height == 0)
    return FailWith(control, kReasonNoPixels);
  const int32_t rows = std::min<int32_t>(height, kOtbMaxRows);
  if (!TakePackedRows(&reader, width, rows, control))
    return 0;
  if (rows < height)
    NoteTo(control, kNoteOtbRowsCut);
  return 1;
}

int LogoCanvas::BuildOtbBytes(std::vector<unsigned char>* out,
                              JobControl* control) const {
  const int32_t width = std::clamp(logical_width_, 0, kSurfaceWidth);
  const int32_t height = std::clamp(logical_height_, 0, kSurfaceHeight);
  // The reader cuts taller pictures, so they would not come back whole.
  if (height > kOtbMaxRows)
    return FailWith(control, kReasonOtbTooTall);
  const size_t row_bytes = static_cast<size_t>(RowBytes(width));
  out->assign({
      0x00,  // info field: one byte, no extension
      static_cast<unsigned char>(width), static_cast<unsigned char>(height),
      0x01,  // depth: one bit per pixel
  });
  for (int32_t y = 0; y < height; ++y) {
    const unsigned char* row = SurfaceRow(y);
    out->insert(out->end(), row, row + row_bytes);
    // Bits past the width are no part of the logo; other tools expect them
    // clear.
    out->back() &= LastByteMask(width);
  }
  return 1;
}

}  // namespace brassfinch
