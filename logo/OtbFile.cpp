// OTA bitmap files: an info field of bytes with the top bit set, ended by
// one with it clear; then width, height and depth bytes; then one packed row
// per line of the picture, in the canvas's own row layout. The picture
// carries no kind: the window's output choice decides size and kind.

#include <algorithm>
#include <cstring>

#include "base/ByteReader.h"
#include "base/FileIo.h"
#include "logo/LogoCanvas.h"

namespace brassfinch {
namespace {

// Only the head of an OTA bitmap is ever read.
constexpr size_t kOtbReadLimit = 1028;
// Taller pictures are cut to this many rows.
constexpr int32_t kOtbMaxRows = 48;

}  // namespace

int LogoCanvas::LoadOtbFile(Platform& platform,
                            const char* path,
                            int /*stretch*/,
                            OutputChoice choice) {
  FileHead head;
  if (!ReadFileHead(platform, path, kOtbReadLimit, &head))
    return 0;
  // A refused picture is treated like a file that cannot be opened: the
  // output choice is not applied and the canvas stays as it was.
  if (!ReadOtbBitmap(head.bytes.get(), head.count))
    return 0;
  // The picture is never scaled, so "Stretch to fit" plays no part.
  ApplyOutputChoice(choice, logical_width_, logical_height_);
  return 1;
}

int LogoCanvas::ReadOtbBitmap(const unsigned char* bytes, size_t count) {
  // Bytes past the head limit are never looked at, so that bytes in memory
  // load exactly as the same file would.
  ByteReader reader(bytes, std::min(count, kOtbReadLimit));
  unsigned char info;
  do {
    if (!reader.ReadByte(&info))
      return 0;
  } while (info & 0x80);
  unsigned char width, height, depth;
  if (!reader.ReadByte(&width) || !reader.ReadByte(&height) ||
      !reader.ReadByte(&depth))
    return 0;
  const int32_t rows = std::min<int32_t>(height, kOtbMaxRows);

  // A picture wider than the surface, or rows cut short, is refused and the
  // canvas left exactly as it was: no row reaches past a surface row or
  // past the bytes read.
  if (width > kSurfaceWidth)
    return 0;
  const size_t row_bytes = static_cast<size_t>(RowBytes(width));
  const unsigned char* data;
  if (!reader.ReadSpan(row_bytes * rows, &data))
    return 0;

  // Rows are copied as they stand, the canvas not cleared first: the rest
  // of each surface row and every row below the picture keep what they
  // held.
  SetLogicalSize(width, rows);
  for (int32_t y = 0; y < rows; ++y)
    std::memcpy(SurfaceRow(y), data + row_bytes * y, row_bytes);
  return 1;
}

}  // namespace brassfinch
