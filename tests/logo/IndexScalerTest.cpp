// Palette rows scaled by their indices must give what their colours give.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "logo/PictureFile.h"
#include "logo/PictureScaler.h"
#include "tests/support/BmpFixtures.h"

namespace brassfinch {
namespace {

// Sends one picture through three scalers: packed indices in batches, the same indices row by row,
// and the colours they stand for. Indices and colours must agree on which target pixels are dark,
// and the two index scalers must agree on the exact sums as well.
TEST(IndexScalerTest, IndexRowsScaleLikeTheirColours) {
  // The last three have many source rows to a target row, which are
  // summed together.
  struct Case {
    int bits;
    int32_t source_width, source_height, width, height;
  } cases[] = {
      {1, 1, 1, 72, 14},     {1, 7, 3, 84, 48},      {1, 333, 41, 84, 48},
      {1, 1000, 77, 72, 14}, {1, 64, 64, 160, 80},   {1, 161, 81, 160, 80},
      {2, 5, 9, 72, 28},     {2, 299, 30, 84, 48},   {4, 3, 2, 72, 14},
      {4, 517, 61, 72, 28},  {8, 250, 100, 84, 48},  {8, 31, 7, 160, 80},
      {2, 201, 300, 84, 48}, {4, 1001, 400, 84, 48}, {8, 333, 500, 72, 14},
  };
  // The seed is fixed and the values are cut with % instead of a library distribution, so every
  // run and every platform gets the same pictures.
  std::mt19937 random(14);
  unsigned char palette[256][3];
  // Counted over all the cases together, for the check at the end.
  int dark = 0, light = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.source_width
                                    << " x " << c.source_height);
    for (auto& entry : palette)
      for (auto& channel : entry)
        channel = static_cast<unsigned char>(random() % 256);
    // The packed row rounded up to whole bytes, plus 3 spare ones: 333 pixels of 1 bit take 42
    // bytes and get a stride of 45. A scaler that ignored the stride would be out of step from the
    // second row on.
    const size_t stride =
        (static_cast<size_t>(c.source_width) * c.bits + 7) / 8 + 3;
    // Must start as zeros, because the pixels are merged in with |= below.
    std::vector<unsigned char> indices(stride * c.source_height);
    std::vector<unsigned char> colours(3 * c.source_width * c.source_height);
    // Runs of equal pixels as well as noise, so that averages land on
    // both sides of the rule.
    for (int32_t y = 0; y < c.source_height; ++y) {
      unsigned index = 0;
      for (int32_t x = 0; x < c.source_width; ++x) {
        if (random() % 4 == 0)
          index = random() % (1u << c.bits);
        // Pixels are packed from the high bits down. With 2 bits and x = 5 the pixel starts at bit
        // 10, so it goes into byte 1, shifted left by 8 - 2 - 2 = 4.
        const size_t bit = static_cast<size_t>(x) * c.bits;
        indices[y * stride + bit / 8] |=
            static_cast<unsigned char>(index << (8 - c.bits - bit % 8));
        std::memcpy(&colours[3 * (static_cast<size_t>(y) * c.source_width + x)],
                    palette[index], 3);
      }
    }
    PictureScaler by_index, by_colour, row_by_row;
    ASSERT_EQ(1, by_index.Start(c.source_width, c.source_height, c.width,
                                c.height, 3));
    ASSERT_EQ(1, row_by_row.Start(c.source_width, c.source_height, c.width,
                                  c.height, 3));
    // The palette is set after Start and before the first index row, since the indices have no
    // colours without it.
    row_by_row.SetPalette(palette);
    for (int32_t y = 0; y < c.source_height; ++y)
      row_by_row.AddIndexRows(&indices[y * stride], stride, 1, c.bits);
    ASSERT_EQ(1, by_colour.Start(c.source_width, c.source_height, c.width,
                                 c.height, 3));
    by_index.SetPalette(palette);
    // Rows in batches of different sizes, and one batch of equal rows.
    int32_t y = 0;
    for (int32_t batch = 1; y < c.source_height; ++batch) {
      // Batches grow by one row each time and the last is cut to what is left: 9 rows go in as 1,
      // 2, 3 and 3. Batch edges thus fall at varying places within the target rows.
      const int32_t count = std::min(batch, c.source_height - y);
      by_index.AddIndexRows(&indices[y * stride], stride, count, c.bits);
      by_colour.AddRows(&colours[3 * static_cast<size_t>(y) * c.source_width],
                        3 * static_cast<size_t>(c.source_width), count);
      y += count;
    }
    // All target rows must be finished before Dark and Sum are read.
    ASSERT_EQ(c.height, by_index.rows_done());
    ASSERT_EQ(c.height, by_colour.rows_done());
    // Differences are counted and checked once per case, so a fault gives one message and not
    // thousands.
    int wrong = 0;
    for (int32_t row = 0; row < c.height; ++row) {
      for (int32_t x = 0; x < c.width; ++x) {
        wrong += by_index.Dark(x, row) != by_colour.Dark(x, row);
        // Rows in batches sum exactly as rows one by one.
        wrong += by_index.Sum(x, row) != row_by_row.Sum(x, row);
        (by_colour.Dark(x, row) ? dark : light) += 1;
      }
    }
    EXPECT_EQ(0, wrong);
  }
  // Agreement would prove little if nearly every pixel came out the same, so both results must be
  // frequent.
  EXPECT_GT(dark, 1000);
  EXPECT_GT(light, 1000);
}

TEST(IndexScalerTest, EqualRowsGoInOnce) {
  // Every entry starts black and only index 1 is made white, so a set bit is a white pixel.
  unsigned char palette[256][3] = {};
  palette[1][0] = palette[1][1] = palette[1][2] = 255;
  const unsigned char row[2] = {0xF0, 0x0F};  // 4 white, 8 black, 4 white
  PictureScaler equal, apart;
  ASSERT_EQ(1, equal.Start(16, 9, 4, 3, 3));
  ASSERT_EQ(1, apart.Start(16, 9, 4, 3, 3));
  equal.SetPalette(palette);
  apart.SetPalette(palette);
  // A stride of 0 makes all nine rows the same two bytes. The result must equal that of nine
  // separate calls.
  equal.AddIndexRows(row, 0, 9, 1);
  for (int i = 0; i < 9; ++i)
    apart.AddIndexRows(row, 2, 1, 1);
  ASSERT_EQ(3, equal.rows_done());
  for (int32_t r = 0; r < 3; ++r) {
    for (int32_t x = 0; x < 4; ++x) {
      // Each target pixel covers 4 source pixels across and 3 rows down, so the 8 black ones in
      // the middle fill exactly columns 1 and 2.
      EXPECT_EQ(x == 1 || x == 2, equal.Dark(x, r)) << x << ", " << r;
      EXPECT_EQ(apart.Dark(x, r), equal.Dark(x, r));
    }
  }
}

TEST(IndexScalerTest, SixteenBitPixelsScaleByTheirLevels) {
  struct Case {
    std::vector<uint32_t> masks;  // none: the default 5-5-5
    // For 5-5-5, 0x1CE7 keeps the low three bits of each channel, which is then at most 7 of 31.
    uint32_t low_bits;            // the low half of each channel: dark values
    int32_t width, height;
  } cases[] = {
      {{}, 0x1CE7, 301, 47},
      {{0xF800, 0x07E0, 0x001F}, 0x39E7, 130, 90},
      {{0x0F00, 0x00F0, 0x000F}, 0x0333, 77, 15},
  };
  TempDir dir;
  TestPlatform platform;
  std::mt19937 random(16);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    BmpLayout layout;
    layout.width = c.width;
    layout.height = c.height;
    layout.bits = 16;
    // Compression 3 announces the masks. With 0 the file carries none and the default applies.
    layout.compression = c.masks.empty() ? 0 : 3;
    layout.masks = c.masks;
    // Two bytes a pixel, padded to a multiple of 4: 301 pixels take 602 bytes and get 604.
    const size_t stride = (static_cast<size_t>(c.width) * 2 + 3) / 4 * 4;
    layout.pixels.resize(stride * c.height);
    // Patches of dark and of any values, so that averages land on both
    // sides of the rule.
    uint32_t value = 0;
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        if (random() % 3 == 0)
          value = random() & 0xFFFF;
        // A chequerboard of patches 9 pixels wide and 5 high, where every other patch is held to
        // dark values.
        const uint32_t pixel = (x / 9 + y / 5) % 2 ? value & c.low_bits : value;
        // Pixel words are stored low byte first.
        layout.pixels[y * stride + 2 * x] = static_cast<unsigned char>(pixel);
        layout.pixels[y * stride + 2 * x + 1] =
            static_cast<unsigned char>(pixel >> 8);
      }
    }
    // Two copies, as files are opened without sharing.
    const std::string path = dir.Path("sixteen.bmp");
    const std::string copy = dir.Path("copy.bmp");
    WriteFile(path, MakeBmp(layout));
    WriteFile(copy, MakeBmp(layout));
    PictureFile by_index, by_colour;
    ASSERT_EQ(1, by_index.Open(platform, path.c_str()));
    ASSERT_EQ(1, by_colour.Open(platform, copy.c_str()));
    ASSERT_EQ(16, by_index.layout().index_bits);
    // Both files are read at their own size, one as raw pixel words and one as colours, so that
    // all the scaling happens in the two scalers.
    ASSERT_EQ(1, by_index.Start(RowForm::kIndices, c.width, c.height));
    ASSERT_EQ(1, by_colour.StartRows(c.width, c.height));
    PictureScaler index_scaler, colour_scaler;
    ASSERT_EQ(1, index_scaler.Start(c.width, c.height, 84, 48, 3));
    ASSERT_EQ(1, colour_scaler.Start(c.width, c.height, 84, 48, 3));
    // Takes the place of SetPalette: a 16-bit word has 65536 values, too many for a palette of
    // 256.
    index_scaler.SetWordLevels(by_index.layout().word_levels);
    PictureRowBatch batch;
    // Rows go in as the file delivers them, without a look at their position. The comparison
    // relies on both files delivering them in the same order.
    while (by_index.NextRows(&batch))
      index_scaler.AddIndexRows(batch.pixels, batch.stride, batch.count, 16);
    while (by_colour.NextRows(&batch))
      colour_scaler.AddRows(batch.pixels, batch.stride, batch.count);
    ASSERT_EQ(48, index_scaler.rows_done());
    ASSERT_EQ(48, colour_scaler.rows_done());
    int wrong = 0, dark = 0;
    for (int32_t row = 0; row < 48; ++row) {
      for (int32_t x = 0; x < 84; ++x) {
        wrong += index_scaler.Dark(x, row) != colour_scaler.Dark(x, row);
        dark += colour_scaler.Dark(x, row);
      }
    }
    EXPECT_EQ(0, wrong);
    // Of the 4032 target pixels, more than 403 and fewer than 3628 must be dark, so that the
    // comparison covers both results.
    EXPECT_GT(dark, 84 * 48 / 10);
    EXPECT_LT(dark, 84 * 48 * 9 / 10);
  }
}

}  // namespace
}  // namespace brassfinch
