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
#include <cstdint>

#include "base/ByteReader.h"
#include "base/FileIo.h"
#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/LogoCanvas.h"

namespace brassfinch {
namespace {

// A head shorter than this is not a logo, whatever its header says.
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

// One surface byte from eight pixel characters: bit 7 - k is on when
// character k is "1".
unsigned char PackEight(const unsigned char* characters) {
  const unsigned char* c = characters;
  const uint64_t word =
      static_cast<uint64_t>(c[0]) | static_cast<uint64_t>(c[1]) << 8 |
      static_cast<uint64_t>(c[2]) << 16 | static_cast<uint64_t>(c[3]) << 24 |
      static_cast<uint64_t>(c[4]) << 32 | static_cast<uint64_t>(c[5]) << 40 |
      static_cast<uint64_t>(c[6]) << 48 | static_cast<uint64_t>(c[7]) << 56;
  // Byte k of `ones` is 0x80 exactly when character k is "1": the XOR
  // leaves a zero byte there, and the zero-byte test cannot carry between
  // bytes since each byte's top bit is held out of the addition.
  const uint64_t zeros = word ^ 0x3131313131313131ull;
  const uint64_t low = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t ones = ~(((zeros & low) + low) | zeros | low);
  // Gather the top bit of byte k into bit 63 - k: the partial products of
  // the multiplication never meet, so no sum carries.
  return static_cast<unsigned char>(((ones >> 7) * 0x8040201008040201ull) >>
                                    56);
}

}  // namespace

int LogoCanvas::LoadPixelTextLogo(Platform& platform,
                                  const char* path,
                                  JobControl* control) {
  return ReadHeadWith(platform, path, control, &LogoCanvas::ReadPixelTextBytes);
}

int LogoCanvas::ReadPixelTextBytes(const unsigned char* data,
                                   size_t size,
                                   JobControl* control) {
  // Bytes past the head limit are never looked at, so that bytes in memory
  // load exactly as the same file would.
  size = std::min(size, kHeadBytes);
  if (size == 0)
    return FailWith(control, kReasonEmpty);
  // A short file is called cut short only when it begins like one of ours.
  if (size < kPixelTextMinimum) {
    return FailWith(control, size >= 4 && FindFormat(data)
                                 ? kReasonCutShort
                                 : kReasonNotPixelText);
  }
  ByteReader reader(data, size);
  const unsigned char* signature;
  unsigned char version, reserved;
  if (!reader.ReadSpan(4, &signature) || !reader.ReadByte(&version) ||
      !reader.ReadByte(&reserved))
    return FailWith(control, kReasonCutShort);
  const PixelTextFormat* format = FindFormat(signature);
  if (!format || version != 1 || reserved != 0)
    return FailWith(control, kReasonNotPixelText);
  // A network logo names its operator, each number little-endian.
  NetworkCode network;
  if (format == &kNolFormat) {
    uint32_t country = 0, operator_code = 0;
    if (!reader.ReadLittleEndian16(&country) ||
        !reader.ReadLittleEndian16(&operator_code))
      return FailWith(control, kReasonCutShort);
    network = {static_cast<uint16_t>(country),
               static_cast<uint16_t>(operator_code)};
  }
  // Each size is the first byte of its two-byte field.
  unsigned char width_byte, height_byte;
  if (!reader.Skip(format->width_offset - reader.Position()) ||
      !reader.ReadByte(&width_byte) ||
      !reader.Skip(format->height_offset - reader.Position()) ||
      !reader.ReadByte(&height_byte) ||
      !reader.Skip(format->pixels_offset - reader.Position()))
    return FailWith(control, kReasonCutShort);
  const int32_t width = width_byte;
  const int32_t height = height_byte;

  // A logo larger than the surface, or one that needs more pixel characters
  // than were read, is refused and the canvas left exactly as it was: the
  // native writer takes whole rows of the logical size from the surface, and
  // no pixel comes from beyond the bytes read.
  if (width > kSurfaceWidth || height > kSurfaceHeight)
    return FailWith(control, kReasonTooLarge);
  const size_t pixel_count = static_cast<size_t>(width) * height;
  ByteReader picture(nullptr, 0);
  if (!reader.Sub(pixel_count, &picture))
    return FailWith(control, kReasonCutShort);

  // Every pixel of the logo's area is written, off pixels too; the rest of
  // the surface keeps what it held.
  SetLogicalSize(width, height);
  for (int32_t y = 0; y < height; ++y) {
    // The picture reader holds exactly width x height characters.
    const unsigned char* characters;
    if (!picture.ReadSpan(static_cast<size_t>(width), &characters))
      break;
    unsigned char* row = SurfaceRow(y);
    int32_t x = 0;
    for (; x + 8 <= width; x += 8)
      row[x / 8] = PackEight(characters + x);
    if (x < width) {
      // The last byte of the row is shared with pixels beyond the logo,
      // which keep their bits.
      unsigned char bits = 0;
      for (int32_t i = x; i < width; ++i) {
        if (characters[i] == '1')
          bits |= static_cast<unsigned char>(0x80u >> (i - x));
      }
      const unsigned char mask =
          static_cast<unsigned char>(0xFF00u >> (width - x));
      row[x / 8] = static_cast<unsigned char>((row[x / 8] & ~mask) | bits);
    }
  }
  kind_ = format->kind;
  network_ = network;
  return 1;
}

int LogoCanvas::BuildPixelTextBytes(LogoKind kind,
                                    const NetworkCode& network,
                                    std::vector<unsigned char>* out,
                                    JobControl* control) const {
  if (kind_ != LogoKind::Network && kind_ != LogoKind::Group)
    return FailWith(control, kReasonPixelTextKind);
  const PixelTextFormat& format =
      kind == LogoKind::Network ? kNolFormat : kNggFormat;
  const int32_t width = std::clamp(logical_width_, 0, kSurfaceWidth);
  const int32_t height = std::clamp(logical_height_, 0, kSurfaceHeight);
  const size_t pixel_count = static_cast<size_t>(width) * height;
  // The reader takes its pixels from the head of the file only.
  if (pixel_count > kHeadBytes - format.pixels_offset)
    return FailWith(control, kReasonPixelTextTooLarge);
  out->clear();
  if (kind == LogoKind::Network) {
    // clang-format off
    *out = {'N', 'O', 'L', 0,
            1, 0,
            // The network code, each number little-endian.
            static_cast<unsigned char>(network.country & 0xFF),
            static_cast<unsigned char>(network.country >> 8),
            static_cast<unsigned char>(network.network & 0xFF),
            static_cast<unsigned char>(network.network >> 8)};
    // clang-format on
  } else {
    *out = {'N', 'G', 'G', 0, 1, 0};
  }
  // Width and height, little-endian 16 bits each, then six bytes that every
  // such file holds as they are here.
  const unsigned char sizes[] = {static_cast<unsigned char>(width),
                                 0,
                                 static_cast<unsigned char>(height),
                                 0,
                                 1,
                                 0,
                                 1,
                                 0,
                                 0,
                                 0};
  out->insert(out->end(), sizes, sizes + sizeof(sizes));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x)
      out->push_back(GetPixel(x, y) ? '1' : '0');
  }
  // A file shorter than this is no logo to the reader, so a small logo is
  // followed by off pixels that no row takes.
  if (out->size() < kPixelTextMinimum)
    out->resize(kPixelTextMinimum, '0');
  return 1;
}

}  // namespace brassfinch
