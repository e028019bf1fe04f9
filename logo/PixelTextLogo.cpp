// Pixel-text logo files: a few header bytes, then one character per pixel,
// row after row with nothing between rows; "1" is on, any other byte off.
//
// ".nol": "NOL\0", 1, 0, two network code fields, width at byte 10, height
//         at byte 12, pixels from byte 20.
// ".ngg": 'N', any byte, 'G', 0, 1, 0, width at byte 6, height at byte 8,
//         pixels from byte 16.
// Both sizes take two bytes in the header, of which only the first counts.
// The format follows the signature alone, never the file's extension.

#include <algorithm>

#include "base/ByteReader.h"
#include "base/FileIo.h"
#include "logo/LogoCanvas.h"

namespace brassfinch {
namespace {

// Only the head of a pixel-text file is ever read, and a head shorter than
// kPixelTextMinimum bytes is not a logo, whatever its header says.
constexpr size_t kPixelTextReadLimit = 1028;
constexpr size_t kPixelTextMinimum = 1024;

struct PixelTextFormat {
  LogoKind kind;
  size_t width_offset;
  size_t height_offset;
  size_t pixels_offset;
};

constexpr PixelTextFormat kNolFormat = {LogoKind::Network, 10, 12, 20};
constexpr PixelTextFormat kNggFormat = {LogoKind::Group, 6, 8, 16};

// The format named by the first four bytes, or null. The two signatures
// differ in byte 2, so at most one matches; byte 1 of ".ngg" is free.
const PixelTextFormat* FindFormat(const unsigned char* signature) {
  if (signature[0] == 'N' && signature[1] == 'O' && signature[2] == 'L' &&
      signature[3] == 0)
    return &kNolFormat;
  if (signature[0] == 'N' && signature[2] == 'G' && signature[3] == 0)
    return &kNggFormat;
  return nullptr;
}

}  // namespace

int LogoCanvas::LoadPixelTextLogo(Platform& platform, const char* path) {
  FileHead head;
  if (!ReadFileHead(platform, path, kPixelTextReadLimit, &head))
    return 0;
  return ReadPixelTextBytes(head.bytes.get(), head.count);
}

int LogoCanvas::ReadPixelTextBytes(const unsigned char* data, size_t size) {
  // Bytes past the head limit are never looked at, so that bytes in memory
  // load exactly as the same file would.
  size = std::min(size, kPixelTextReadLimit);
  if (size < kPixelTextMinimum)
    return 0;
  ByteReader reader(data, size);
  const unsigned char* signature;
  unsigned char version, reserved;
  if (!reader.ReadSpan(4, &signature) || !reader.ReadByte(&version) ||
      !reader.ReadByte(&reserved))
    return 0;
  const PixelTextFormat* format = FindFormat(signature);
  if (!format || version != 1 || reserved != 0)
    return 0;
  // Each size is the first byte of its two-byte field.
  unsigned char width_byte, height_byte;
  if (!reader.Skip(format->width_offset - reader.Position()) ||
      !reader.ReadByte(&width_byte) ||
      !reader.Skip(format->height_offset - reader.Position()) ||
      !reader.ReadByte(&height_byte) ||
      !reader.Skip(format->pixels_offset - reader.Position()))
    return 0;
  const int32_t width = width_byte;
  const int32_t height = height_byte;

  // A logo larger than the surface, or one that needs more pixel characters
  // than were read, is refused and the canvas left exactly as it was: the
  // native writer takes whole rows of the logical size from the surface, and
  // no pixel comes from beyond the bytes read.
  if (width > kSurfaceWidth || height > kSurfaceHeight)
    return 0;
  const size_t pixel_count = static_cast<size_t>(width) * height;
  ByteReader picture(nullptr, 0);
  if (!reader.Sub(pixel_count, &picture))
    return 0;

  // Every pixel of the logo's area is written, off pixels too; the rest of
  // the surface keeps what it held.
  SetLogicalSize(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      unsigned char character = 0;
      picture.ReadByte(&character);
      SetPixel(x, y, character == '1');
    }
  }
  kind_ = format->kind;
  return 1;
}

}  // namespace brassfinch
