// One-bit bitmap files written for people and for picture editors: the
// layout every reader of the format takes.

#include <cstring>

#include "base/ByteWriter.h"
#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/LogoCanvas.h"
#include "logo/PictureWriter.h"

namespace brassfinch {
namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kPaletteBytes = 2 * 4;
// 72 pixels an inch, in pixels a metre.
constexpr uint32_t kPixelsPerMetre = 2835;

}  // namespace

int BuildBmpBytes(const OneBitPicture& picture,
                  std::vector<unsigned char>* out,
                  JobControl* control) {
  if (picture.width <= 0 || picture.height <= 0)
    return FailWith(control, kReasonNoPixels);
  // Rows of a bitmap file are padded to whole 32-bit words.
  const uint32_t stride = (static_cast<uint32_t>(picture.width) + 31) / 32 * 4;
  const uint32_t image_bytes = stride * static_cast<uint32_t>(picture.height);
  const uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + kPaletteBytes;
  out->assign(offset + image_bytes, 0);
  ByteWriter writer(out->data(), out->size());
  writer.WriteBytes("BM", 2);
  writer.WriteLittleEndian32(offset + image_bytes);  // file size
  writer.WriteLittleEndian32(0);                     // reserved
  writer.WriteLittleEndian32(offset);                // where the rows begin
  writer.WriteLittleEndian32(kInfoHeaderBytes);
  writer.WriteLittleEndian32(static_cast<uint32_t>(picture.width));
  // A positive height: rows stored bottom row first, as every reader takes.
  writer.WriteLittleEndian32(static_cast<uint32_t>(picture.height));
  writer.WriteLittleEndian16(1);  // planes
  writer.WriteLittleEndian16(1);  // bits a pixel
  writer.WriteLittleEndian32(0);  // no compression
  writer.WriteLittleEndian32(image_bytes);
  writer.WriteLittleEndian32(kPixelsPerMetre);
  writer.WriteLittleEndian32(kPixelsPerMetre);
  writer.WriteLittleEndian32(2);  // colours used
  writer.WriteLittleEndian32(2);  // colours important
  for (uint32_t colour : picture.colours) {
    // Blue, green, red, reserved.
    const unsigned char entry[4] = {static_cast<unsigned char>(colour),
                                    static_cast<unsigned char>(colour >> 8),
                                    static_cast<unsigned char>(colour >> 16),
                                    0};
    writer.WriteBytes(entry, sizeof(entry));
  }
  for (int32_t y = picture.height - 1; y >= 0; --y) {
    unsigned char row[LogoCanvas::kRowStride] = {};
    std::memcpy(row, picture.rows.data() + picture.row_bytes * y,
                picture.row_bytes);
    writer.WriteBytes(row, stride);
  }
  return writer.ok() && writer.size() == out->size();
}

}  // namespace brassfinch
