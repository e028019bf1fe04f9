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
#include "base/JobReasons.h"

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

// The fields of the info header, or of the core family, that matter here.
struct HeaderFields {
  uint32_t header_size = 0;
  bool core = false;  // 12 bytes: 16-bit sizes, 3-byte palette entries
  bool info = false;  // the 40-byte header or one of its later versions
  int64_t width = 0;
  int64_t height = 0;
  uint32_t planes = 0;
  uint32_t bits = 0;
  uint32_t compression = kCompressRgb;
  uint32_t colours_used = 0;
  // The header's bytes after its size, missing ones zero.
  unsigned char bytes[124 - 4] = {};
};

// A refusal, with its reason where the caller wants one.
int Refuse(const char** reason, const char* why) {
  if (reason)
    *reason = why;
  return 0;
}

// The 14-byte file header and the size of the header after it. Only "BM":
// bitmap arrays ("BA"), icons and pointers are other things. The file size
// and the reserved words are often wrong and never needed.
int ReadFileHeader(ByteReader& reader,
                   uint32_t* offset,
                   HeaderFields* fields,
                   const char** reason) {
  unsigned char b, m;
  uint32_t ignored;
  if (!reader.ReadByte(&b) || !reader.ReadByte(&m) || b != 'B' || m != 'M')
    return Refuse(reason, kReasonNotBmp);
  if (!reader.ReadLittleEndian32(&ignored) ||
      !reader.ReadLittleEndian32(&ignored) ||
      !reader.ReadLittleEndian32(offset) ||
      !reader.ReadLittleEndian32(&fields->header_size))
    return Refuse(reason, kReasonCutShort);
  return 1;
}

// The header's own fields, by its size.
int ReadHeaderFields(ByteReader& reader,
                     HeaderFields* fields,
                     const char** reason) {
  const uint32_t size = fields->header_size;
  fields->core = size == 12;
  fields->info =
      size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
  const bool long_core = !fields->info && size >= 16 && size <= kLongCoreHeader;
  if (!fields->core && !fields->info && !long_core)
    return Refuse(reason, kReasonUnknownBmpHeader);
  const unsigned char* span;
  if (!reader.ReadSpan(size - 4, &span))
    return Refuse(reason, kReasonCutShort);
  std::memcpy(fields->bytes, span, size - 4);
  const unsigned char* f = fields->bytes;
  if (fields->core) {
    fields->width = LittleEndian16(f);
    fields->height = LittleEndian16(f + 2);
    fields->planes = LittleEndian16(f + 4);
    fields->bits = LittleEndian16(f + 6);
  } else {
    fields->width = static_cast<int32_t>(LittleEndian32(f));
    fields->height = static_cast<int32_t>(LittleEndian32(f + 4));
    fields->planes = LittleEndian16(f + 8);
    fields->bits = LittleEndian16(f + 10);
    fields->compression = LittleEndian32(f + 12);
    fields->colours_used = LittleEndian32(f + 28);
  }
  return 1;
}

// The picture's size and row order.
int TakeSize(const HeaderFields& fields,
             BmpFormat* format,
             const char** reason) {
  int64_t height = fields.height;
  format->top_down = height < 0;
  if (height < 0)
    height = -height;
  if (fields.planes != 1)
    return Refuse(reason, kReasonBmpPlanes);
  if (fields.width < 1 || height < 1)
    return Refuse(reason, kReasonEmptyPicture);
  if (fields.width > kMaxBmpSide || height > kMaxBmpSide)
    return Refuse(reason, kReasonSideTooLong);
  format->width = static_cast<int32_t>(fields.width);
  format->height = static_cast<int32_t>(height);
  format->bits_per_pixel = static_cast<int>(fields.bits);
  return 1;
}

// Uncompressed pixels: what each depth holds.
int TakeStoredDepth(uint32_t bits, BmpFormat* format, const char** reason) {
  switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8:
      format->encoding = BmpEncoding::kIndexed;
      return 1;
    case 16:
      format->encoding = BmpEncoding::kMasked;
      format->masks[0] = 0x7C00;
      format->masks[1] = 0x03E0;
      format->masks[2] = 0x001F;
      return 1;
    case 24:
      format->encoding = BmpEncoding::kRgb24;
      return 1;
    case 32:
      // The top byte is unused, never alpha.
      format->encoding = BmpEncoding::kMasked;
      format->masks[0] = 0xFF0000;
      format->masks[1] = 0x00FF00;
      format->masks[2] = 0x0000FF;
      return 1;
    default:
      return Refuse(reason, kReasonBmpDepth);
  }
}

// The coding of the pixel data, and the masks that follow a 40-byte header
// with bit fields; `mask_bytes` is set to their size.
int TakeCoding(ByteReader& reader,
               const HeaderFields& fields,
               BmpFormat* format,
               uint32_t* mask_bytes,
               const char** reason) {
  *mask_bytes = 0;
  const uint32_t bits = fields.bits;
  switch (fields.compression) {
    case kCompressRgb:
      return TakeStoredDepth(bits, format, reason);
    // Compressed rows cannot be stored top row first.
    case kCompressRle8:
    case kCompressRle4: {
      const bool eight = fields.compression == kCompressRle8;
      if (bits != (eight ? 8u : 4u))
        return Refuse(reason, kReasonRunCodingDepth);
      if (format->top_down)
        return Refuse(reason, kReasonRunCodingTopDown);
      format->encoding = eight ? BmpEncoding::kRle8 : BmpEncoding::kRle4;
      return 1;
    }
    case kCompressBitFields:
    case kCompressAlphaBitFields:
      // The 64-byte header family uses these codes for codings of its own.
      if (!fields.info || (bits != 16 && bits != 32))
        return Refuse(reason, kReasonNoBmpDecoder);
      format->encoding = BmpEncoding::kMasked;
      if (fields.header_size == 40) {
        // The masks follow the header; the alpha mask is not needed.
        *mask_bytes = fields.compression == kCompressBitFields ? 12 : 16;
        const unsigned char* masks;
        if (!reader.ReadSpan(*mask_bytes, &masks))
          return Refuse(reason, kReasonCutShort);
        for (int i = 0; i < 3; ++i)
          format->masks[i] = LittleEndian32(masks + 4 * i);
      } else {
        for (int i = 0; i < 3; ++i)
          format->masks[i] = LittleEndian32(fields.bytes + 36 + 4 * i);
      }
      for (uint32_t mask : format->masks) {
        if (!IsContiguous(mask))
          return Refuse(reason, kReasonBmpMasks);
      }
      return 1;
    default:
      // Embedded JPEG or PNG, and codings without a decoder here.
      return Refuse(reason, kReasonNoBmpDecoder);
  }
}

// The palette of index pictures. It may be shorter than the depth allows:
// its declared count (all entries when it declares none) and the room
// before the pixel data both limit it. Entries beyond the depth are never
// used.
int TakePalette(ByteReader& reader,
                const HeaderFields& fields,
                uint64_t palette_start,
                BmpFormat* format,
                const char** reason) {
  if (format->encoding != BmpEncoding::kIndexed &&
      format->encoding != BmpEncoding::kRle8 &&
      format->encoding != BmpEncoding::kRle4)
    return 1;
  const uint64_t entry_bytes = fields.core ? 3 : 4;
  const uint64_t room = format->data_offset - palette_start;
  uint64_t count = uint64_t{1} << fields.bits;
  if (fields.colours_used != 0 && fields.colours_used < count)
    count = fields.colours_used;
  if (count > room / entry_bytes)
    count = room / entry_bytes;
  const unsigned char* entries;
  if (!reader.ReadSpan(count * entry_bytes, &entries))
    return Refuse(reason, kReasonCutShort);
  for (uint64_t i = 0; i < count; ++i)
    std::memcpy(format->palette[i], entries + i * entry_bytes, 3);
  format->palette_count = static_cast<int>(count);
  return 1;
}

// Every uncompressed row must be in the file; only the last one may lack
// its padding. A header that declares more than the file holds is refused
// here, before anything is read or allocated for it.
int CheckRowsFit(uint64_t file_size, BmpFormat* format, const char** reason) {
  if (format->encoding == BmpEncoding::kRle8 ||
      format->encoding == BmpEncoding::kRle4)
    return 1;
  const uint64_t row_bits =
      static_cast<uint64_t>(format->width) * format->bits_per_pixel;
  format->row_bytes = (row_bits + 31) / 32 * 4;
  const uint64_t end = format->data_offset +
                       format->row_bytes * (format->height - 1) +
                       (row_bits + 7) / 8;
  if (end > file_size)
    return Refuse(reason, kReasonCutShort);
  return 1;
}

}  // namespace

int ParseBmpHeader(const unsigned char* data,
                   size_t size,
                   uint64_t file_size,
                   BmpFormat* out,
                   const char** reason) {
  ByteReader reader(data, size < file_size ? size : file_size);
  uint32_t offset = 0, mask_bytes = 0;
  HeaderFields fields;
  BmpFormat format;
  if (!ReadFileHeader(reader, &offset, &fields, reason) ||
      !ReadHeaderFields(reader, &fields, reason) ||
      !TakeSize(fields, &format, reason) ||
      !TakeCoding(reader, fields, &format, &mask_bytes, reason))
    return 0;
  // The pixel data must start past the headers and inside the file.
  const uint64_t palette_start = 14 + fields.header_size + mask_bytes;
  if (offset < palette_start || offset >= file_size)
    return Refuse(reason, kReasonPixelsOutside);
  format.data_offset = offset;
  if (!TakePalette(reader, fields, palette_start, &format, reason) ||
      !CheckRowsFit(file_size, &format, reason))
    return 0;
  *out = format;
  return 1;
}

}  // namespace brassfinch
