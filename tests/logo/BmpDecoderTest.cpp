/*
 * Builds small BMP files in memory, writes them to a temporary folder and checks the pixels or the
 * refusal that DecodeBmpFile gives. The expected pixels come from formulas, tables or digit
 * strings kept beside the stored data, so no reference pictures are needed. Uncompressed layouts,
 * palettes and run-length codes are covered first, then requests for just the top left corner.
 * Expected coordinates count from the top row, whichever way up the file stores its rows.
 */
#include "logo/PictureFile.h"

#include <gtest/gtest.h>

#include "tests/support/BmpFixtures.h"

namespace brassfinch {
namespace {

// The members depend on their order: path_ is built from dir_, so dir_ has to stay declared before
// it.
class BmpDecoderTest : public ::testing::Test {
 protected:
  // Writes the bytes to the fixture's one path and decodes them from there, so a second call in
  // the same test replaces the earlier file. The result is 1 for a decoded picture and 0 for a
  // refused one. Tests that leave columns and rows at -1 expect the full picture.
  int Decode(const Bytes& file,
             DecodedBmp* out,
             int32_t columns = -1,
             int32_t rows = -1) {
    WriteFile(path_, file);
    return DecodeBmpFile(platform_, path_, out, columns, rows);
  }

  TempDir dir_;
  std::string path_ = dir_.Path("picture.bmp");
  TestPlatform platform_;
};

// Colours of the palette fixtures: index i is kColour(i).
uint32_t Colour(int index) {
  // The factor is odd, so indices 0 to 255 give different colours modulo 2^24 and a wrong index
  // shows up as a wrong colour. Index 0 gives 0x102030, not black, which keeps a pixel of index 0
  // apart from one that was merely zeroed.
  return static_cast<uint32_t>(index * 0x1F3D5B + 0x102030) & 0xFFFFFF;
}

std::vector<uint32_t> Colours(int count) {
  std::vector<uint32_t> colours;
  for (int i = 0; i < count; ++i)
    colours.push_back(Colour(i));
  return colours;
}

TEST_F(BmpDecoderTest, DecodesEveryDepthBothWaysUp) {
  // Five pixels a row, so every depth has row padding to skip.
  constexpr int kWidth = 5, kHeight = 3;
  // Channel values of different widths and what they become in 8 bits.
  static const uint32_t k5[4] = {0, 1, 16, 31}, k5To8[4] = {0, 8, 132, 255};
  // The 8-bit values are v * 255 / max, rounded to nearest: 32 of 63 is 129.5 and becomes 130,
  // while 1 of 1023 is 0.25 and becomes 0. Cutting off the fraction, or just shifting bits, would
  // miss some of these.
  static const uint32_t k6[4] = {0, 1, 32, 63}, k6To8[4] = {0, 4, 130, 255};
  static const uint32_t k10[4] = {0, 1, 512, 1023},
                        k10To8[4] = {0, 0, 128, 255};
  static const uint32_t k18[4] = {0, 1, 131072, 262143},
                        k18To8[4] = {0, 0, 128, 255};
  // Picks a table entry for channel c. The three channels of a pixel get different entries, so
  // swapped channels are noticed, and five pixels in a row run through all four entries.
  auto pick = [](int x, int y, int c) { return (x + 2 * y + c) % 4; };

  struct Case {
    const char* name;
    uint32_t header_size;
    uint32_t bits;
    uint32_t compression;
    std::vector<uint32_t> masks;
    int palette_entries;  // with entry_bytes bytes each
    int entry_bytes;
    // Both functions take x and y with row 0 at the top. stored gives the raw value packed into
    // the file, expected the 0xRRGGBB colour the decoder should make of it.
    std::function<uint32_t(int, int)> stored;
    std::function<uint32_t(int, int)> expected;
  };
  auto indexed = [](int count) {
    // count is captured by value because the returned function outlives this call. At 5 x 3 pixels
    // the largest index is 4 * 3 + 2 = 14, so the 4-bit and 8-bit cases use the same indices.
    return [count](int x, int y) -> uint32_t { return (x * 3 + y) % count; };
  };
  auto indexed_colour = [](int count) {
    return [count](int x, int y) { return Colour((x * 3 + y) % count); };
  };
  auto rgb = [](int x, int y) -> uint32_t {
    // The largest channel values are 200, 180 and 160, so none spills into its neighbour.
    return static_cast<uint32_t>(x * 50 << 16 | y * 90 << 8 | (x * y * 20));
  };
  const Case kCases[] = {
      {"1 bit", 40, 1, 0, {}, 2, 4, indexed(2), indexed_colour(2)},
      {"2 bits", 40, 2, 0, {}, 4, 4, indexed(4), indexed_colour(4)},
      {"4 bits", 40, 4, 0, {}, 16, 4, indexed(16), indexed_colour(16)},
      {"8 bits", 40, 8, 0, {}, 256, 4, indexed(256), indexed_colour(256)},
      {"8 bits, core header",
       12,
       8,
       0,
       {},
       256,
       3,
       indexed(256),
       indexed_colour(256)},
      {"16 bits, 5-5-5",
       40,
       16,
       0,
       {},
       0,
       0,
       [&](int x, int y) {
         // The spare top bit is not alpha.
         return 0x8000 | k5[pick(x, y, 0)] << 10 | k5[pick(x, y, 1)] << 5 |
                k5[pick(x, y, 2)];
       },
       [&](int x, int y) {
         return k5To8[pick(x, y, 0)] << 16 | k5To8[pick(x, y, 1)] << 8 |
                k5To8[pick(x, y, 2)];
       }},
      {"16 bits, 5-6-5 fields",
       40,
       16,
       3,
       {0xF800, 0x07E0, 0x001F},
       0,
       0,
       [&](int x, int y) {
         return k5[pick(x, y, 0)] << 11 | k6[pick(x, y, 1)] << 5 |
                k5[pick(x, y, 2)];
       },
       [&](int x, int y) {
         return k5To8[pick(x, y, 0)] << 16 | k6To8[pick(x, y, 1)] << 8 |
                k5To8[pick(x, y, 2)];
       }},
      {"24 bits", 40, 24, 0, {}, 0, 0, rgb, rgb},
      {"24 bits, core header", 12, 24, 0, {}, 0, 0, rgb, rgb},
      {"32 bits, spare byte set",
       40,
       32,
       0,
       {},
       0,
       0,
       [&](int x, int y) { return 0xAB000000 | rgb(x, y); },
       rgb},
      {"32 bits, red in the low byte",
       40,
       32,
       3,
       {0xFF, 0xFF00, 0xFF0000},
       0,
       0,
       [&](int x, int y) {
         // Swaps red and blue to match the masks, which put red in the lowest byte. The expected
         // colour is the unswapped one.
         const uint32_t c = rgb(x, y);
         return (c & 0xFF) << 16 | (c & 0xFF00) | c >> 16;
       },
       rgb},
      {"32 bits, 10-bit fields and alpha",
       124,
       32,
       3,
       {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
       0,
       0,
       [&](int x, int y) {
         // Sets the two alpha bits to 1 of 3. The expected colour has no trace of it, so alpha
         // must neither blend nor leak into red.
         return 0x40000000 | k10[pick(x, y, 0)] << 20 |
                k10[pick(x, y, 1)] << 10 | k10[pick(x, y, 2)];
       },
       [&](int x, int y) {
         return k10To8[pick(x, y, 0)] << 16 | k10To8[pick(x, y, 1)] << 8 |
                k10To8[pick(x, y, 2)];
       }},
      {"32 bits, 7-18-7 fields",
       40,
       32,
       3,
       {0xFE000000, 0x01FFFF80, 0x0000007F},
       0,
       0,
       [&](int x, int y) {
         // The 7-bit fields hold the 5-bit table value times 4, so 31 becomes 124. Red then starts
         // at bit 25 and the 18-bit green at bit 7, which means green crosses byte borders.
         return (k5[pick(x, y, 0)] << 2) << 25 | k18[pick(x, y, 1)] << 7 |
                k5[pick(x, y, 2)] << 2;
       },
       [&](int x, int y) {
         // 5-bit values times 4 in 7 bits: 0, 4, 64 and 124 of 127.
         static const uint32_t k7To8[4] = {0, 8, 129, 249};
         return k7To8[pick(x, y, 0)] << 16 | k18To8[pick(x, y, 1)] << 8 |
                k7To8[pick(x, y, 2)];
       }},
  };
  for (const Case& c : kCases) {
    for (bool top_down : {false, true}) {
      if (top_down && c.header_size == 12)
        continue;  // the core header has no sign
      SCOPED_TRACE(std::string(c.name) + (top_down ? ", top-down" : ""));
      BmpLayout layout;
      layout.header_size = c.header_size;
      layout.width = kWidth;
      // A negative height marks rows stored top first. StoredRows gets the same flag, so the
      // expected pixels are the same both ways.
      layout.height = top_down ? -kHeight : kHeight;
      layout.bits = c.bits;
      layout.compression = c.compression;
      layout.masks = c.masks;
      layout.palette = PaletteBytes(Colours(c.palette_entries), c.entry_bytes);
      layout.pixels = StoredRows(kWidth, kHeight, c.bits, top_down, c.stored);
      DecodedBmp decoded;
      // These checks stop the test on failure, so the loops below read only a picture of the
      // expected size.
      ASSERT_EQ(1, Decode(MakeBmp(layout), &decoded));
      ASSERT_EQ(kWidth, decoded.width);
      ASSERT_EQ(kHeight, decoded.height);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
          EXPECT_EQ(c.expected(x, y), decoded.at(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(BmpDecoderTest, IndicesBeyondAShortPaletteAreBlack) {
  BmpLayout layout;
  layout.width = 4;
  layout.bits = 4;
  layout.colours_used = 2;
  layout.palette = PaletteBytes({0xFFFFFF, 0x00FF00});
  // The nibbles are indices 0, 1, 2 and 15, and the last two bytes pad the row to four. With two
  // palette entries, 2 is the first index out of range and 15 the largest that 4 bits can hold.
  layout.pixels = HexBytes("01 2F 00 00");
  DecodedBmp decoded;
  ASSERT_EQ(1, Decode(MakeBmp(layout), &decoded));
  EXPECT_EQ(0xFFFFFFu, decoded.at(0, 0));
  EXPECT_EQ(0x00FF00u, decoded.at(1, 0));
  EXPECT_EQ(0x000000u, decoded.at(2, 0));
  EXPECT_EQ(0x000000u, decoded.at(3, 0));
}

TEST_F(BmpDecoderTest, RunLengthCodes) {
  // A 4 x 3 picture; rows are coded bottom row first. Expected indices are
  // given top row first; index 0 is where the code leaves pixels out.
  struct Case {
    const char* name;
    uint32_t compression;  // 1: RLE8, 2: RLE4
    const char* code;
    // One hex digit per pixel. In "delta right and up", 01 01 leaves the position at x = 1 in the
    // bottom row, the delta 02 01 moves it to x = 3 one row higher, and 01 02 puts a 2 there:
    // "0002" above "1000".
    const char* rows[3];
  };
  const Case kCases[] = {
      {"runs and ends of line",
       1,
       "04 01 00 00  02 02 02 03 00 00  01 04 03 05 00 00  00 01",
       {"4555", "2233", "1111"}},
      {"literal with padding",
       1,
       "00 03 06 07 08 00 00 00  00 01",
       {"0000", "0000", "6780"}},
      {"early end of line",
       1,
       "01 09 00 00  02 0A 00 00  00 01",
       {"0000", "AA00", "9000"}},
      {"end of bitmap right away", 1, "00 01", {"0000", "0000", "0000"}},
      {"delta right and up",
       1,
       "01 01 00 02 02 01 01 02 00 00  00 01",
       {"0000", "0002", "1000"}},
      {"delta right on the same row",
       1,
       "01 03 00 02 02 00 01 04 00 01",
       {"0000", "0000", "3004"}},
      {"run past the row is cut, not wrapped",
       1,
       "06 05 00 00  01 06 00 00  00 01",
       {"0000", "6000", "5555"}},
      {"literal past the row is cut",
       1,
       "00 05 01 02 03 04 05 00 00 00 00 01",
       {"0000", "0000", "1234"}},
      {"delta past the last row ends it",
       1,
       "02 07 00 02 00 09 0F 0F",
       {"0000", "0000", "7700"}},
      {"no end of bitmap after the last row",
       1,
       "04 01 00 00  04 02 00 00  04 03 00 00",
       {"3333", "2222", "1111"}},
      // Rows equal to the one before them go out with it in one batch.
      {"equal rows",
       1,
       "04 01 00 00  04 01 00 00  04 01 00 01",
       {"1111", "1111", "1111"}},
      {"equal rows, then another",
       1,
       "04 02 00 00  04 02 00 00  04 03 00 01",
       {"3333", "2222", "2222"}},
      {"an equal row that moves down to the next",
       1,
       "04 05 00 00  04 05 00 02 00 01  00 01",
       {"0000", "5555", "5555"}},
      {"an equal row that ends the bitmap",
       1,
       "04 06 00 00  04 06 00 01",
       {"0000", "6666", "6666"}},
      {"RLE4 equal rows",
       2,
       "04 12 00 00  04 12 00 00  00 01",
       {"0000", "1212", "1212"}},
      {"RLE4 runs alternate nibbles",
       2,
       "04 12 00 00  03 34 00 00  00 01",
       {"0000", "3430", "1212"}},
      {"RLE4 literal with padding",
       2,
       "00 03 56 70 00 00  00 01",
       {"0000", "0000", "5670"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BmpLayout layout;
    layout.width = 4;
    layout.height = 3;
    layout.bits = c.compression == 1 ? 8 : 4;
    layout.compression = c.compression;
    layout.palette = PaletteBytes(Colours(16));
    layout.pixels = HexBytes(c.code);
    DecodedBmp decoded;
    ASSERT_EQ(1, Decode(MakeBmp(layout), &decoded));
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        // strtol needs a terminated string, hence the zero after the single digit. Base 16 lets
        // 'A' stand for index 10.
        const char digit[2] = {c.rows[y][x], 0};
        const int index = static_cast<int>(std::strtol(digit, nullptr, 16));
        EXPECT_EQ(Colour(index), decoded.at(x, y)) << x << "," << y;
      }
    }
  }
}

// The last code fills all twelve pixels and is still refused, because neither an end of line nor
// an end of bitmap follows the final run. In RunLengthCodes an end of line after the last row is
// enough.
TEST_F(BmpDecoderTest, RunLengthCodeCutShortFails) {
  static const char* const kCodes[] = {
      "04 01 00 00  04 02",  // ends with a row still open
      "04 01 00",            // inside a pair
      "00 05 01 02",         // inside a literal
      "00 02 01",            // inside a delta
      "04 01 00 00  04 01",  // cut in a row equal to the one before
      "04 01 00 00  04 01 00 00  04 01",
  };
  for (const char* code : kCodes) {
    SCOPED_TRACE(code);
    BmpLayout layout;
    layout.width = 4;
    layout.height = 3;
    layout.bits = 8;
    layout.compression = 1;
    layout.palette = PaletteBytes(Colours(16));
    layout.pixels = HexBytes(code);
    DecodedBmp decoded;
    EXPECT_EQ(0, Decode(MakeBmp(layout), &decoded));
  }
}

TEST_F(BmpDecoderTest, WantedCornerOnlyIsReadFromUncompressedFiles) {
  // 300 x 200 at 24 bits: 900 bytes a row. Only the top 80 rows' first 160
  // pixels are asked for.
  for (bool top_down : {false, true}) {
    SCOPED_TRACE(top_down ? "top-down" : "bottom-up");
    BmpLayout layout;
    layout.width = 300;
    layout.height = top_down ? -200 : 200;
    layout.pixels = StoredRows(300, 200, 24, top_down, [](int x, int y) {
      // y stays below 200 and fits the low byte, so each pixel of the picture has its own value
      // and a shifted row or column is noticed.
      return static_cast<uint32_t>(x << 8 | y);
    });
    const Bytes file = MakeBmp(layout);
    // The counter is cleared just before decoding so that it covers this one file and not the pass
    // before it.
    platform_.bytes_read = 0;
    DecodedBmp decoded;
    ASSERT_EQ(1, Decode(file, &decoded, 160, 80));
    for (int y : {0, 79}) {
      for (int x : {0, 159})
        EXPECT_EQ(static_cast<uint32_t>(x << 8 | y), decoded.at(x, y));
    }
    // The pixel part of the limit is 38,400 bytes. Reading the 80 rows at full width would take
    // 72,000 and the whole picture 180,000, so the decoder has to skip the unwanted part of a row
    // too.
    EXPECT_LE(platform_.bytes_read, kBmpHeadBytes + 80 * 160 * 3);
  }
}

TEST_F(BmpDecoderTest, CodedRowsBelowTheCornerAreDecodedAndDropped) {
  // Bottom row first: the two lower rows are coded before the wanted top
  // one, and a run reaches past the wanted two columns.
  BmpLayout layout;
  layout.width = 4;
  layout.height = 3;
  layout.bits = 8;
  layout.compression = 1;
  layout.palette = PaletteBytes(Colours(16));
  // The top row is coded last, as one 5 and three 6s. Cut to two columns it leaves 5 and 6, and
  // the rows of 1s and 2s must not appear.
  layout.pixels = HexBytes("04 01 00 00  04 02 00 00  01 05 03 06 00 01");
  DecodedBmp decoded;
  ASSERT_EQ(1, Decode(MakeBmp(layout), &decoded, 2, 1));
  // Two pixels in all: the buffer has the size of the wanted corner, not of the 4 x 3 picture.
  ASSERT_EQ(2u, decoded.pixels.size());
  EXPECT_EQ(Colour(5), decoded.at(0, 0));
  EXPECT_EQ(Colour(6), decoded.at(1, 0));
}

}  // namespace
}  // namespace brassfinch
