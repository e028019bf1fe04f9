#ifndef BRASSFINCH_TESTING_BMP_BUILDER_H_
#define BRASSFINCH_TESTING_BMP_BUILDER_H_

// Bitmap files built byte by byte, for the tests and the benchmarks.

#include <cstdint>
#include <functional>
#include <vector>

namespace brassfinch {

using Bytes = std::vector<unsigned char>;

// Appends the low `bytes` bytes of `value`, lowest first.
void PutLittleEndian(Bytes* out, uint64_t value, int bytes);

// The fields of a bitmap file to build. Offsets are worked out unless set.
struct BmpLayout {
  uint32_t header_size = 40;
  int32_t width = 1;
  int32_t height = 1;  // negative: rows stored top row first
  uint32_t planes = 1;
  uint32_t bits = 24;
  uint32_t compression = 0;
  // The image size field of a header of 40 bytes or more.
  uint32_t image_size = 0;
  uint32_t colours_used = 0;
  // Written after a 40-byte header, inside larger ones (from byte 40).
  std::vector<uint32_t> masks;
  // Palette bytes as stored (4 per entry, 3 after a 12-byte header).
  Bytes palette;
  // Unused bytes between the palette and the pixel data.
  uint32_t gap = 0;
  // 0: right after the gap.
  uint32_t data_offset = 0;
  Bytes pixels;
};

Bytes MakeBmp(const BmpLayout& layout);

// Uncompressed rows in stored order (bottom row first unless `top_down`),
// padded to 4 bytes. `value(x, y)` gives a palette index for 1 to 8 bits,
// the stored little-endian value for 16 and 32 bits, and 0xRRGGBB for 24.
Bytes StoredRows(int width,
                 int height,
                 int bits,
                 bool top_down,
                 const std::function<uint32_t(int, int)>& value);

// Palette bytes for colours given as 0xRRGGBB.
Bytes PaletteBytes(const std::vector<uint32_t>& colours, int entry_bytes = 4);

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTING_BMP_BUILDER_H_
