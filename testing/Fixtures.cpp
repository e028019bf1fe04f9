/*
 * Generates sample pictures and tunes by fixed arithmetic, so the same arguments give the same
 * bytes in every run. The logo makers write a header and a computed pattern, the bitmap makers
 * fill a BmpLayout for MakeBmp, and two tune makers add tokens up to exactly 1,024 bytes.
 */
#include "testing/Fixtures.h"

namespace brassfinch {

Bytes MakeVkt() {
  Bytes out = {'V', 'K', 'T', ' ', 1, 2, 0, 84, 48, 1};
  for (int i = 0; i < 48 * 11; ++i)
    out.push_back(static_cast<unsigned char>(i * 29 + 3));
  return out;
}

Bytes MakePixelText(bool group) {
  Bytes out =
      group ? Bytes{'N', 'G', 'G', 0, 1, 0, 72, 0, 14, 0}
            : Bytes{'N', 'O', 'L', 0, 1, 0, 0xF4, 0x01, 0x05, 0, 72, 0, 14, 0};
  out.resize(group ? 16 : 20, 0);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 72; ++x)
      out.push_back((x + y) % 3 ? '0' : '1');
  return out;
}

Bytes MakeStartupLogo() {
  Bytes out = {'N', 'S', 'L', ' ', 0x01, 0xFE, 'N', 'S', 'L', 'D', 0x01, 0xF8};
  // 504 is 0x01F8, the last two header bytes, so the count and those bytes change together.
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
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bits = static_cast<uint32_t>(bits);
  if (bits == 1) {
    layout.colours_used = 2;
    layout.palette = PaletteBytes({0xFFFFFF, 0x000000});
  }
  layout.pixels = StoredRows(width, height, bits, false, [bits](int x, int y) {
    const bool dark = (x + y) % 7 < 3;
    if (bits == 1)
      return dark ? 1u : 0u;
    // Red and blue reach at most 249, so no channel carries into the next when they are packed.
    const uint32_t red = dark ? 30 : 180 + y % 70;
    const uint32_t green = dark ? 40 : 220;
    const uint32_t blue = dark ? 20 : 200 + x % 50;
    return red << 16 | green << 8 | blue;
  });
  layout.image_size = static_cast<uint32_t>(layout.pixels.size());
  return MakeBmp(layout);
}

Bytes MakeRle8Bitmap(int width, int height) {
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bits = 8;
  layout.compression = 1;
  // Needed because 0 would stand for the full 256 entries of an 8-bit palette.
  layout.colours_used = 16;
  std::vector<uint32_t> greys;
  for (uint32_t i = 0; i < 16; ++i)
    greys.push_back(i * 0x101010u);
  layout.palette = PaletteBytes(greys);
  for (int y = 0; y < height; ++y) {
    // Runs of at most 255 pixels, in bands of 16 colours.
    for (int x = 0; x < width;) {
      // A width of 450 gives runs of 200, 200 and 50. A run is at least 1, since a count of 0
      // starts an escape code.
      int run = width - x < 200 ? width - x : 200;
      layout.pixels.push_back(static_cast<unsigned char>(run));
      layout.pixels.push_back(
          static_cast<unsigned char>((x / 200 + y / 16) % 16));
      x += run;
    }
    layout.pixels.push_back(0);
    layout.pixels.push_back(y == height - 1 ? 1 : 0);  // end of line, of bitmap
  }
  layout.image_size = static_cast<uint32_t>(layout.pixels.size());
  return MakeBmp(layout);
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
  // The loop stops at 1,025 bytes, so this drops just the last comma and the text ends in a whole
  // note.
  text.resize(1024);
  return text;
}

std::string MakeMixedTuneText() {
  std::string text = "Mixed:d=8,o=5,b=125:";
  static const char* const kTokens[] = {
      "c",   "8d#6", "e.",  "4g4", "a#7", "p",   "32b", "f",
      "2h5", "16d",  "s=c", "s=s", "s=n", "v=3", "v=9", "16g#6."};
  // A linear congruential sequence: the same text in every run.
  uint32_t state = 12345;
  while (text.size() < 1024) {
    state = state * 1103515245u + 12345u;
    // Bits 16 to 19 pick one of the 16 tokens; the lowest bits of such a sequence repeat after a
    // few steps. The mask ties the table to 16 entries.
    text += kTokens[state >> 16 & 15];
    text += ',';
  }
  text.resize(1024);
  return text;
}

}  // namespace brassfinch
