#ifndef BRASSFINCH_LOGO_BMP_HEADER_H_
#define BRASSFINCH_LOGO_BMP_HEADER_H_

#include <cstddef>
#include <cstdint>

#include "logo/PictureRows.h"

namespace brassfinch {

// How the pixel data of a bitmap file is laid out.
enum class BmpEncoding {
  kIndexed,  // 1, 2, 4 or 8 bits of palette index per pixel
  kRgb24,    // blue, green, red bytes
  kMasked,   // 16 or 32 bits per pixel, channels picked out by masks
  kRle8,     // run-length coded 8-bit indices
  kRle4,     // run-length coded 4-bit indices
};

// What the headers of a bitmap file say about its picture, checked so that
// every field can be used as it stands.
struct BmpFormat {
  int32_t width = 0;   // 1 to kMaxBmpSide
  int32_t height = 0;  // 1 to kMaxBmpSide
  bool top_down = false;
  int bits_per_pixel = 0;
  BmpEncoding encoding = BmpEncoding::kIndexed;
  // Red, green and blue masks of kMasked pixels; each one contiguous run of
  // bits or 0.
  uint32_t masks[3] = {0, 0, 0};
  // Where the pixel data begins in the file.
  uint64_t data_offset = 0;
  // Bytes per stored row, padding included; 0 for the run-length codings.
  uint64_t row_bytes = 0;
  // Blue, green, red of each palette index. Indices beyond the palette the
  // file stores are black.
  int palette_count = 0;
  unsigned char palette[256][3] = {};
};

constexpr int32_t kMaxBmpSide = kMaxPictureSide;

// The most bytes of a file the headers and palette can take: the file
// header, the largest info header, and a palette of 256 four-byte entries
// (masks after the header only come without a palette).
constexpr size_t kBmpHeadBytes = 14 + 124 + 256 * 4;

// Reads the headers from the first `size` bytes of a file of `file_size`
// bytes. Returns 1 and fills `out` for a bitmap this program can decode; 0
// for anything else: another kind of file, an embedded JPEG or PNG, an
// unknown header or coding, a size out of range, or uncompressed pixel data
// that the file is too short to hold. On a refusal, `reason`, when given,
// is set to a few plain words on why.
int ParseBmpHeader(const unsigned char* data,
                   size_t size,
                   uint64_t file_size,
                   BmpFormat* out,
                   const char** reason = nullptr);

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_BMP_HEADER_H_
