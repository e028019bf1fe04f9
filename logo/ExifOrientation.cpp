/*
 * Finds the orientation of a JPEG picture. JpegFileOrientation hops from segment to segment by
 * their lengths until an APP1 segment opens with the Exif mark, then hands that block to
 * ExifOrientation, which follows the TIFF header to its first directory and looks through the
 * entries for the tag. Whatever is missing, damaged or out of range ends in 1, so callers get no
 * separate error.
 */
#include "logo/ExifOrientation.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "base/ByteReader.h"

namespace brassfinch {
namespace {

constexpr uint32_t kOrientationTag = 0x0112;
constexpr uint32_t kShortType = 3;

// Reads 16- and 32-bit fields in the byte order the TIFF header names.
struct TiffFields {
  bool big_endian;
  uint32_t Read16(const unsigned char* p) const {
    return big_endian ? static_cast<uint32_t>(p[0] << 8 | p[1])
                      : static_cast<uint32_t>(p[1] << 8 | p[0]);
  }
  uint32_t Read32(const unsigned char* p) const {
    // The casts come before the shifts: a byte of 0x80 or more moved up 24 places would not fit a
    // signed int.
    return big_endian ? static_cast<uint32_t>(p[0]) << 24 |
                            static_cast<uint32_t>(p[1]) << 16 |
                            static_cast<uint32_t>(p[2]) << 8 | p[3]
                      : static_cast<uint32_t>(p[3]) << 24 |
                            static_cast<uint32_t>(p[2]) << 16 |
                            static_cast<uint32_t>(p[1]) << 8 | p[0];
  }
};

}  // namespace

int ExifOrientation(const unsigned char* data, size_t size) {
  ByteReader block(data, size);
  const unsigned char* head;
  if (!block.ReadSpan(6, &head) || std::memcmp(head, "Exif\0\0", 6) != 0)
    return 1;
  // Offsets count from the TIFF header.
  const unsigned char* tiff = block.Current();
  const size_t tiff_size = block.Remaining();
  if (tiff_size < 8)
    return 1;
  TiffFields fields{};
  if (tiff[0] == 'M' && tiff[1] == 'M')
    fields.big_endian = true;
  else if (tiff[0] == 'I' && tiff[1] == 'I')
    fields.big_endian = false;
  else
    return 1;
  if (fields.Read16(tiff + 2) != 42)
    return 1;
  const uint32_t directory = fields.Read32(tiff + 4);
  // The first test keeps the subtraction from wrapping below zero; the second leaves room for the
  // entry count, so the two-byte ReadSpan below has its bytes.
  if (directory > tiff_size || tiff_size - directory < 2)
    return 1;
  ByteReader entries(tiff + directory, tiff_size - directory);
  const unsigned char* count_bytes;
  entries.ReadSpan(2, &count_bytes);
  const uint32_t count = fields.Read16(count_bytes);
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* entry;
    // Tag, type, count, then the value in the first bytes of four.
    if (!entries.ReadSpan(12, &entry))
      return 1;
    if (fields.Read16(entry) != kOrientationTag)
      continue;
    if (fields.Read16(entry + 2) != kShortType || fields.Read32(entry + 4) < 1)
      return 1;
    // A short fills the first two of the four value bytes in either byte order, hence Read16 and
    // not Read32.
    const uint32_t value = fields.Read16(entry + 8);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

int JpegFileOrientation(InputFile& file) {
  unsigned char head[4];
  if (!file.Seek(0) || file.Read(head, 2) != 2 || head[0] != 0xFF ||
      head[1] != 0xD8)
    return 1;
  uint64_t position = 2;
  // A few segments come before the picture data; each is looked at once.
  for (int segment = 0; segment < 64; ++segment) {
    if (file.Read(head, 4) != 4 || head[0] != 0xFF)
      return 1;
    const unsigned marker = head[1];
    const size_t length = static_cast<size_t>(head[2] << 8 | head[3]);
    // The picture data, or the end, or a marker without a length.
    if (marker == 0xDA || marker == 0xD9 || length < 2)
      return 1;
    // The length counts its own two bytes but not the marker's, so a segment at 2 with length 16
    // ends at 2 + 2 + 16 = 20.
    position += 2 + length;
    // Length 8 is the least that leaves six bytes to compare with the Exif mark. An APP1 segment
    // with other contents is passed over.
    if (marker == 0xE1 && length >= 8) {
      const size_t size = length - 2;
      std::unique_ptr<unsigned char[]> block(
          new (std::nothrow) unsigned char[size]);
      if (!block || file.Read(block.get(), size) != size)
        return 1;
      if (std::memcmp(block.get(), "Exif\0\0", 6) == 0)
        return ExifOrientation(block.get(), size);
    }
    if (!file.Seek(position))
      return 1;
  }
  return 1;
}

}  // namespace brassfinch
