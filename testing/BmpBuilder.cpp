/*
 * Assembles bitmap files in memory from fields the caller chooses. StoredRows and PaletteBytes
 * make the pixel and palette bytes for a BmpLayout, and MakeBmp joins them behind the headers.
 * Fields are not checked against each other, so a layout can describe a file that contradicts
 * itself.
 */
#include "testing/BmpBuilder.h"

namespace brassfinch {

// At most 8 bytes, as a 64-bit shift is undefined. 2835, or 0x0B13, in 4 bytes gives 13 0B 00 00.
void PutLittleEndian(Bytes* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

Bytes MakeBmp(const BmpLayout& layout) {
  // Larger headers hold the masks themselves, and a 12-byte header leaves them out.
  const bool masks_after = layout.header_size == 40 && !layout.masks.empty();
  const uint32_t start =
      14 + layout.header_size +
      (masks_after ? 4 * static_cast<uint32_t>(layout.masks.size()) : 0) +
      static_cast<uint32_t>(layout.palette.size());
  const uint32_t offset =
      layout.data_offset ? layout.data_offset : start + layout.gap;
  Bytes out = {'B', 'M'};
  PutLittleEndian(&out, offset + layout.pixels.size(), 4);
  PutLittleEndian(&out, 0, 4);
  PutLittleEndian(&out, offset, 4);
  Bytes header;
  PutLittleEndian(&header, layout.header_size, 4);
  if (layout.header_size == 12) {
    PutLittleEndian(&header, static_cast<uint16_t>(layout.width), 2);
    PutLittleEndian(&header, static_cast<uint16_t>(layout.height), 2);
    PutLittleEndian(&header, layout.planes, 2);
    PutLittleEndian(&header, layout.bits, 2);
  } else {
    PutLittleEndian(&header, static_cast<uint32_t>(layout.width), 4);
    PutLittleEndian(&header, static_cast<uint32_t>(layout.height), 4);
    PutLittleEndian(&header, layout.planes, 2);
    PutLittleEndian(&header, layout.bits, 2);
    PutLittleEndian(&header, layout.compression, 4);
    PutLittleEndian(&header, layout.image_size, 4);
    PutLittleEndian(&header, 2835, 4);  // pixels per metre
    PutLittleEndian(&header, 2835, 4);
    PutLittleEndian(&header, layout.colours_used, 4);
    PutLittleEndian(&header, 0, 4);  // important colours
    if (!masks_after) {
      for (uint32_t mask : layout.masks)
        PutLittleEndian(&header, mask, 4);
    }
  }
  // Zeros fill a larger header: at 108 bytes with four masks, 56 are written and 52 added.
  header.resize(layout.header_size, 0);
  out.insert(out.end(), header.begin(), header.end());
  if (masks_after) {
    for (uint32_t mask : layout.masks)
      PutLittleEndian(&out, mask, 4);
  }
  out.insert(out.end(), layout.palette.begin(), layout.palette.end());
  // Fills the gap with zeros, or cuts back to a set offset that lies before the palette's end.
  out.resize(offset, 0);
  out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
  return out;
}

Bytes StoredRows(int width,
                 int height,
                 int bits,
                 bool top_down,
                 const std::function<uint32_t(int, int)>& value) {
  // Whole 32-bit units: 10 pixels at 24 bits, 240 bits, take 8 units or 32 bytes.
  const size_t row_bytes = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  Bytes out;
  for (int i = 0; i < height; ++i) {
    const int y = top_down ? i : height - 1 - i;
    Bytes row(row_bytes, 0);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = value(x, y);
      if (bits < 8) {
        const int bit = x * bits;
        // The leftmost pixel takes the highest bits. At 4 bits, x = 1 shifts by 0; a value over 15
        // there would spill into x = 0.
        row[bit / 8] |= static_cast<unsigned char>(v << (8 - bits - bit % 8));
      } else {
        for (int b = 0; b < bits / 8; ++b)
          row[x * bits / 8 + b] = static_cast<unsigned char>(v >> (8 * b));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

Bytes PaletteBytes(const std::vector<uint32_t>& colours, int entry_bytes) {
  Bytes out;
  for (uint32_t c : colours) {
    // The low byte of 0xRRGGBB is blue, which the file stores first.
    out.push_back(static_cast<unsigned char>(c));
    out.push_back(static_cast<unsigned char>(c >> 8));
    out.push_back(static_cast<unsigned char>(c >> 16));
    if (entry_bytes == 4)
      out.push_back(0);
  }
  return out;
}

}  // namespace brassfinch
