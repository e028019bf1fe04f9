/*
 * Builds the benchmark inputs in memory: logo files in several layouts, uncompressed and
 * run-length bitmaps, and tune texts. The contents come from fixed formulas and literals, so
 * repeated calls with the same arguments give the same bytes and timings stay comparable. Both
 * bitmap builders share one header writer, which puts multi-byte numbers out low byte first. The
 * writers at the end put the finished bytes on disk, into a folder that must already exist.
 */
#include "bench/Fixtures.h"

#include <fstream>

namespace brassfinch {
namespace {

// Low byte first; bits above the lowest 16 are dropped.
void Put16(Bytes* out, uint32_t value) {
  out->push_back(static_cast<unsigned char>(value));
  out->push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(Bytes* out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// File header and 40-byte info header.
Bytes BitmapHeaders(int width,
                    int height,
                    int bits,
                    uint32_t compression,
                    uint32_t colours,
                    uint32_t image_size) {
  Bytes out = {'B', 'M'};
  // The pixels start after the palette, which the caller must append itself, with exactly
  // `colours` entries of four bytes. Two colours give 14 + 40 + 8 = 62.
  const uint32_t offset = 14 + 40 + 4 * colours;
  Put32(&out, offset + image_size);
  Put32(&out, 0);
  Put32(&out, offset);
  Put32(&out, 40);
  Put32(&out, static_cast<uint32_t>(width));
  Put32(&out, static_cast<uint32_t>(height));
  Put16(&out, 1);
  Put16(&out, static_cast<uint32_t>(bits));
  Put32(&out, compression);
  Put32(&out, image_size);
  Put32(&out, 2835);
  Put32(&out, 2835);
  Put32(&out, colours);
  Put32(&out, 0);
  return out;
}

}  // namespace

Bytes MakeVkt() {
  Bytes out = {'V', 'K', 'T', ' ', 1, 2, 0, 84, 48, 1};
  // 84 pixels need 10.5 bytes, so each of the 48 rows takes 11.
  for (int i = 0; i < 48 * 11; ++i)
    out.push_back(static_cast<unsigned char>(i * 29 + 3));
  return out;
}

Bytes MakePixelText(bool group) {
  Bytes out =
      group ? Bytes{'N', 'G', 'G', 0, 1, 0, 72, 0, 14, 0}
            : Bytes{'N', 'O', 'L', 0, 1, 0, 0xF4, 0x01, 0x05, 0, 72, 0, 14, 0};
  // Pads the header with zeros, from 10 to 16 bytes or from 14 to 20, before the 1,008 pixel
  // characters.
  out.resize(group ? 16 : 20, 0);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 72; ++x)
      out.push_back((x + y) % 3 ? '0' : '1');
  return out;
}

Bytes MakeStartupLogo() {
  // The sizes are high byte first: 0x01F8 is the 504 picture bytes (84 x 48 / 8), and 0x01FE is
  // 510, which adds the inner tag and its size.
  Bytes out = {'N', 'S', 'L', ' ', 0x01, 0xFE, 'N', 'S', 'L', 'D', 0x01, 0xF8};
  for (int i = 0; i < 504; ++i)
    out.push_back(static_cast<unsigned char>(i * 13 + 7));
  return out;
}

Bytes MakeOtb() {
  Bytes out = {0x00, 72, 14, 1};
  for (int i = 0; i < 14 * 9; ++i)
    out.push_back(static_cast<unsigned char>(i * 31 + 5));
  return out;
}

Bytes MakeBitmap(int width, int height, int bits) {
  // Rows are padded to a multiple of four bytes: 72 pixels of 1 bit take 9 bytes, stored as 12.
  const uint32_t stride =
      (static_cast<uint32_t>(width) * static_cast<uint32_t>(bits) + 31) / 32 *
      4;
  const uint32_t colours = bits == 1 ? 2 : 0;
  Bytes out = BitmapHeaders(width, height, bits, 0, colours,
                            stride * static_cast<uint32_t>(height));
  if (bits == 1) {
    Put32(&out, 0x00FFFFFF);
    Put32(&out, 0x00000000);
  }
  out.reserve(out.size() + stride * static_cast<size_t>(height));
  // A positive height in the header means the bottom row comes first.
  for (int y = height - 1; y >= 0; --y) {
    size_t row = out.size();
    out.resize(row + stride, 0);
    for (int x = 0; x < width; ++x) {
      const bool dark = (x + y) % 7 < 3;
      if (bits == 1) {
        if (dark)
          out[row + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
      } else {
        unsigned char* p = &out[row + 3 * static_cast<size_t>(x)];
        // Blue, green, red. The largest sum is 249, so no value wraps.
        p[0] = static_cast<unsigned char>(dark ? 20 : 200 + x % 50);
        p[1] = static_cast<unsigned char>(dark ? 40 : 220);
        p[2] = static_cast<unsigned char>(dark ? 30 : 180 + y % 70);
      }
    }
  }
  return out;
}

Bytes MakeRle8Bitmap(int width, int height) {
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    // Runs of at most 255 pixels, in bands of 16 colours.
    for (int x = 0; x < width;) {
      int run = width - x < 200 ? width - x : 200;
      pixels.push_back(static_cast<unsigned char>(run));
      pixels.push_back(static_cast<unsigned char>((x / 200 + y / 16) % 16));
      x += run;
    }
    pixels.push_back(0);
    pixels.push_back(y == height - 1 ? 1 : 0);  // end of line, of bitmap
  }
  // The headers hold the compressed size, so the runs are encoded first.
  Bytes out = BitmapHeaders(width, height, 8, 1, 16,
                            static_cast<uint32_t>(pixels.size()));
  for (uint32_t i = 0; i < 16; ++i)
    Put32(&out, i * 0x00101010u);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

std::string MakeTuneText() {
  return "Entertain:d=8,o=5,b=140:d,d#,e,c6,4e,c6,4e,2c6.,c6,d6,d#6,e6,c6,d6,"
         "4e6,b,4d6,2c6,p,d,d#,e,c6,4e,c6,4e,2c6.,p,a,g,f#,a,c6,4e6,d6,c6,a,"
         "2d6";
}

std::string MakeLongTuneText() {
  std::string text = "Long:d=16,o=6,b=180:";
  static const char* const kNotes[] = {"c", "8d#", "e.", "4g5", "a#",
                                       "p", "32b", "f6", "2c7", "d"};
  for (int i = 0; text.size() < 1024; ++i) {
    text += kNotes[i % 10];
    text += ',';
  }
  // The loop overshoots to 1,025 characters; the cut drops the last comma, leaving a whole note at
  // the end.
  text.resize(1024);
  return text;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteBytes(const std::string& path, const std::string& text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

}  // namespace brassfinch
