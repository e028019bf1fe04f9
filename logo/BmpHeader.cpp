// The headers of bitmap files. Where files are unusual or damaged, they are
// taken the way the widely used decoders take them, and always the same way:
// - Two header families: the 12-byte core header (16-bit sizes, 3-byte
//   palette entries) with its longer form of 16 to 64 bytes (missing fields
//   zero), and the 40-byte info header with its 52-, 56-, 108- and 124-byte
//   versions. A header of any other size is refused.
// - The file size, image size, resolution and important-colour fields are
//   often wrong and are ignored; the offset of the pixel data is honoured.
// - Planes must be 1. Compressed rows must be stored bottom-up.
// - Bit fields come with 16 or 32 bits per pixel only, each mask one run of
//   bits (or empty: that channel is 0). An alpha mask is ignored, like the
//   unused top bits of plain 16- and 32-bit pixels.
// - Embedded JPEG or PNG data, 64-bit pixels, the fax and 24-bit run-length
//   codings of the core family, and bitmap arrays are refused.

#include "logo/BmpHeader.h"

#include <bit>
#include <cstring>

#include "base/ByteReader.h"

namespace brassfinch {
namespace {

// Compression codes of the info header.
constexpr uint32_t kCompressRgb = 0;
constexpr uint32_t kCompressRle8 = 1;
constexpr uint32_t kCompressRle4 = 2;
// Bit fields in the newer header family; a fax coding in the 64-byte one.
constexpr uint32_t kCompressBitFields = 3;
// Bit fields with an alpha mask, from small devices; the alpha is ignored.
constexpr uint32_t kCompressAlphaBitFields = 6;

// The longest header of the 12-byte family (its size varies from 16 to 64
// bytes, missing fields counting as zero).
constexpr uint32_t kLongCoreHeader = 64;

bool IsContiguous(uint32_t mask) {
  if (mask == 0)
    return true;
  const uint32_t run = mask >> std::countr_zero(mask);
  return (run & (run + 1)) == 0;
}

uint32_t LittleEndian32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint32_t LittleEndian16(const unsigned char* p) {
  return static_cast<uint32_t>(p[0] | p[1] << 8);
}

}  // namespace

int ParseBmpHeader(const unsigned char* data,
                   size_t size,
                   uint64_t file_size,
                   BmpFormat* out) {
  ByteReader reader(data, size < file_size ? size : file_size);
  unsigned char b, m;
  uint32_t ignored, offset, header_size;
  // "BM" alone: bitmap arrays ("BA"), icons and pointers are other things.
  if (!reader.ReadByte(&b) || !reader.ReadByte(&m) || b != 'B' || m != 'M')
    return 0;
  // The file size and the reserved words are often wrong and never needed.
  if (!reader.ReadLittleEndian32(&ignored) ||
      !reader.ReadLittleEndian32(&ignored) ||
      !reader.ReadLittleEndian32(&offset) ||
      !reader.ReadLittleEndian32(&header_size))
    return 0;

  const bool core = header_size == 12;
  const bool info = header_size == 40 || header_size == 52 ||
                    header_size == 56 || header_size == 108 ||
                    header_size == 124;
  const bool long_core =
      !info && header_size >= 16 && header_size <= kLongCoreHeader;
  if (!core && !info && !long_core)
    return 0;  // no header of that size exists

  // The header's fields after its size, missing ones zero.
  const unsigned char* span;
  if (!reader.ReadSpan(header_size - 4, &span))
    return 0;
  unsigned char fields[124 - 4] = {};
  std::memcpy(fields, span, header_size - 4);

  int64_t width, height;
  uint32_t planes, bits, compression = kCompressRgb, colours_used = 0;
  if (core) {
    width = LittleEndian16(fields);
    height = LittleEndian16(fields + 2);
    planes = LittleEndian16(fields + 4);
    bits = LittleEndian16(fields + 6);
  } else {
    width = static_cast<int32_t>(LittleEndian32(fields));
    height = static_cast<int32_t>(LittleEndian32(fields + 4));
    planes = LittleEndian16(fields + 8);
    bits = LittleEndian16(fields + 10);
    compression = LittleEndian32(fields + 12);
    colours_used = LittleEndian32(fields + 28);
  }

  BmpFormat format;
  format.top_down = height < 0;
  if (height < 0)
    height = -height;
  if (planes != 1 || width < 1 || width > kMaxBmpSide || height < 1 ||
      height > kMaxBmpSide)
    return 0;
  format.width = static_cast<int32_t>(width);
  format.height = static_cast<int32_t>(height);
  format.bits_per_pixel = static_cast<int>(bits);

  uint32_t mask_bytes = 0;
  switch (compression) {
    case kCompressRgb:
      switch (bits) {
        case 1:
        case 2:
        case 4:
        case 8:
          format.encoding = BmpEncoding::kIndexed;
          break;
        case 16:
          format.encoding = BmpEncoding::kMasked;
          format.masks[0] = 0x7C00;
          format.masks[1] = 0x03E0;
          format.masks[2] = 0x001F;
          break;
        case 24:
          format.encoding = BmpEncoding::kRgb24;
          break;
        case 32:
          // The top byte is unused, never alpha.
          format.encoding = BmpEncoding::kMasked;
          format.masks[0] = 0xFF0000;
          format.masks[1] = 0x00FF00;
          format.masks[2] = 0x0000FF;
          break;
        default:
          return 0;
      }
      break;
    // Compressed rows cannot be stored top row first.
    case kCompressRle8:
      if (bits != 8 || format.top_down)
        return 0;
      format.encoding = BmpEncoding::kRle8;
      break;
    case kCompressRle4:
      if (bits != 4 || format.top_down)
        return 0;
      format.encoding = BmpEncoding::kRle4;
      break;
    case kCompressBitFields:
    case kCompressAlphaBitFields:
      // The 64-byte header family uses these codes for codings of its own.
      if (!info || (bits != 16 && bits != 32))
        return 0;
      format.encoding = BmpEncoding::kMasked;
      if (header_size == 40) {
        // The masks follow the header; the alpha mask is not needed.
        mask_bytes = compression == kCompressBitFields ? 12 : 16;
        const unsigned char* masks;
        if (!reader.ReadSpan(mask_bytes, &masks))
          return 0;
        for (int i = 0; i < 3; ++i)
          format.masks[i] = LittleEndian32(masks + 4 * i);
      } else {
        for (int i = 0; i < 3; ++i)
          format.masks[i] = LittleEndian32(fields + 36 + 4 * i);
      }
      for (uint32_t mask : format.masks) {
        if (!IsContiguous(mask))
          return 0;
      }
      break;
    default:
      return 0;  // embedded JPEG or PNG, and codings without a decoder here
  }

  // The pixel data must start past the headers and inside the file.
  const uint64_t palette_start = 14 + header_size + mask_bytes;
  if (offset < palette_start || offset >= file_size)
    return 0;
  format.data_offset = offset;

  if (format.encoding == BmpEncoding::kIndexed ||
      format.encoding == BmpEncoding::kRle8 ||
      format.encoding == BmpEncoding::kRle4) {
    // A palette may be shorter than the depth allows: its declared count
    // (all entries when it declares none) and the room before the pixel
    // data both limit it. Entries beyond the depth are never used.
    const uint64_t entry_bytes = core ? 3 : 4;
    uint64_t count = uint64_t{1} << bits;
    if (colours_used != 0 && colours_used < count)
      count = colours_used;
    if (count > (offset - palette_start) / entry_bytes)
      count = (offset - palette_start) / entry_bytes;
    const unsigned char* entries;
    if (!reader.ReadSpan(count * entry_bytes, &entries))
      return 0;
    for (uint64_t i = 0; i < count; ++i)
      std::memcpy(format.palette[i], entries + i * entry_bytes, 3);
    format.palette_count = static_cast<int>(count);
  }

  if (format.encoding != BmpEncoding::kRle8 &&
      format.encoding != BmpEncoding::kRle4) {
    const uint64_t row_bits = static_cast<uint64_t>(format.width) * bits;
    format.row_bytes = (row_bits + 31) / 32 * 4;
    // Every row must be in the file; only the last one may lack its
    // padding. A header that declares more than the file holds is refused
    // here, before anything is read or allocated for it.
    const uint64_t end = format.data_offset +
                         format.row_bytes * (format.height - 1) +
                         (row_bits + 7) / 8;
    if (end > file_size)
      return 0;
  }
  *out = format;
  return 1;
}

}  // namespace brassfinch
