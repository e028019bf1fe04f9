#include "logo/PictureScaler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "logo/PictureFile.h"
#include "tests/support/BmpFixtures.h"

namespace brassfinch {
namespace {

// A picture of blue, green, red bytes (and a fourth, unused one when
// pixel_bytes is 4), top row first.
struct Picture {
  int width, height, pixel_bytes;
  std::vector<unsigned char> bytes;
  const unsigned char* Row(int y) const {
    return bytes.data() + static_cast<size_t>(y) * width * pixel_bytes;
  }
  unsigned Level(int x, int y) const {
    const unsigned char* p = Row(y) + x * pixel_bytes;
    return p[2] + 2u * p[1] + p[0];
  }
};

Picture RandomPicture(int width, int height, int pixel_bytes, unsigned seed) {
  std::mt19937 random(seed);
  Picture picture{width, height, pixel_bytes, {}};
  picture.bytes.resize(static_cast<size_t>(width) * height * pixel_bytes);
  for (unsigned char& b : picture.bytes)
    b = static_cast<unsigned char>(random());
  return picture;
}

// The area average worked out the plain way, pixel by pixel, in exact
// rational terms: the overlap of source pixel x with target pixel j is
// measured in units where a source pixel is target_width long and a target
// pixel source_width long.
bool ReferenceDark(const Picture& picture,
                   int width,
                   int height,
                   int tx,
                   int ty) {
  auto overlap = [](int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
  };
  const int64_t sw = picture.width, sh = picture.height;
  int64_t sum = 0;
  for (int y = 0; y < picture.height; ++y) {
    const int64_t wy =
        overlap(y * height, (y + 1) * height, ty * sh, (ty + 1) * sh);
    if (!wy)
      continue;
    for (int x = 0; x < picture.width; ++x) {
      const int64_t wx =
          overlap(x * width, (x + 1) * width, tx * sw, (tx + 1) * sw);
      sum += wx * wy * picture.Level(x, y);
    }
  }
  return sum < 306 * sw * sh;
}

enum Feed { kOneByOne, kInBlocks, kBottomUp };

void CheckAgainstReference(const Picture& picture,
                           int width,
                           int height,
                           Feed feed) {
  PictureScaler scaler;
  ASSERT_EQ(1, scaler.Start(picture.width, picture.height, width, height,
                            picture.pixel_bytes));
  const size_t stride =
      static_cast<size_t>(picture.width) * picture.pixel_bytes;
  if (feed == kInBlocks) {
    // Uneven blocks, as a decoder reading blocks of rows hands them out.
    for (int y = 0; y < picture.height;) {
      const int count = std::min(picture.height - y, 1 + y % 13);
      scaler.AddRows(picture.Row(y), stride, count);
      y += count;
    }
  } else {
    for (int i = 0; i < picture.height; ++i) {
      const int y = feed == kBottomUp ? picture.height - 1 - i : i;
      scaler.AddRows(picture.Row(y), stride, 1);
    }
  }
  ASSERT_EQ(height, scaler.rows_done());
  int wrong = 0;
  for (int row = 0; row < height; ++row) {
    const int y = feed == kBottomUp ? height - 1 - row : row;
    for (int x = 0; x < width; ++x)
      wrong +=
          scaler.Dark(x, row) != ReferenceDark(picture, width, height, x, y);
  }
  EXPECT_EQ(0, wrong);
}

TEST(PictureScalerTest, MatchesThePlainAreaAverage) {
  static const struct {
    int source_width, source_height, width, height, pixel_bytes;
  } kCases[] = {
      {7, 5, 3, 2, 3},       // shrink by uneven factors
      {84, 48, 72, 14, 3},   // shrink a startup picture into a group one
      {100, 60, 84, 48, 4},  // spare fourth byte
      {60, 20, 72, 28, 3},   // enlarge
      {1, 1, 84, 48, 3},     // one pixel fills everything
      {13, 1, 160, 80, 3},   // enlarge one way a lot
      {3, 500, 2, 80, 4},    // tall: many rows to each target row
      {72, 14, 72, 14, 3},   // same size: each pixel its own
      {5, 2000, 3, 2, 3},    // a thousand rows to each target row
  };
  unsigned seed = 1;
  for (const auto& c : kCases) {
    const Picture picture =
        RandomPicture(c.source_width, c.source_height, c.pixel_bytes, seed++);
    for (Feed feed : {kOneByOne, kInBlocks, kBottomUp}) {
      SCOPED_TRACE(testing::Message()
                   << c.source_width << "x" << c.source_height << " to "
                   << c.width << "x" << c.height << ", feed " << feed);
      CheckAgainstReference(picture, c.width, c.height, feed);
    }
  }
}

TEST(PictureScalerTest, PartialPixelsWeighByTheirShareAndTheTieIsBackground) {
  // Three pixels into two: the first target pixel is two thirds of pixel 0
  // and one third of pixel 1 ... in units, 2 x level0 + level1 over 3.
  // With level0 = 400 (grey 100) a red of 118 averages exactly 306, which
  // stays background; a red of 117 averages just below and is black. The
  // second target pixel is pixel 1 and pixel 2 likewise.
  static const struct {
    unsigned char red;
    bool dark;
  } kCases[] = {{118, false}, {117, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.red));
    const unsigned char row[9] = {100, 100, 100, 0, 0, c.red, 100, 100, 100};
    for (bool vertical : {false, true}) {
      PictureScaler scaler;
      if (vertical) {
        ASSERT_EQ(1, scaler.Start(1, 3, 1, 2, 3));
        for (int y = 0; y < 3; ++y)
          scaler.AddRows(row + 3 * y, 3, 1);
        ASSERT_EQ(2, scaler.rows_done());
        EXPECT_EQ(c.dark, scaler.Dark(0, 0));
        EXPECT_EQ(c.dark, scaler.Dark(0, 1));
      } else {
        ASSERT_EQ(1, scaler.Start(3, 1, 2, 1, 3));
        scaler.AddRows(row, 9, 1);
        ASSERT_EQ(1, scaler.rows_done());
        EXPECT_EQ(c.dark, scaler.Dark(0, 0));
        EXPECT_EQ(c.dark, scaler.Dark(1, 0));
      }
    }
  }
}

TEST(PictureScalerTest, EqualRowsGoInAtOnce) {
  // 1000 rows of which the first 999 are equal, fed as one repeated row
  // and one more.
  const Picture picture = RandomPicture(9, 2, 3, 7);
  Picture tall{9, 1000, 3, {}};
  for (int y = 0; y < 1000; ++y) {
    const unsigned char* row = picture.Row(y == 999 ? 1 : 0);
    tall.bytes.insert(tall.bytes.end(), row, row + 27);
  }
  PictureScaler at_once;
  ASSERT_EQ(1, at_once.Start(9, 1000, 4, 7, 3));
  at_once.AddRows(picture.Row(0), 0, 999);
  at_once.AddRows(picture.Row(1), 0, 1);
  at_once.AddRows(picture.Row(1), 0, 5);  // past the height: ignored
  ASSERT_EQ(7, at_once.rows_done());
  for (int row = 0; row < 7; ++row) {
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(ReferenceDark(tall, 4, 7, x, row), at_once.Dark(x, row));
  }
}

TEST(PictureScalerTest, LongRunsOfRowsSumExactly) {
  // 2000 distinct rows into one target pixel: grey 76 (level 304) and
  // grey 77 (level 308) half each average exactly 306, background; one
  // more 76 tips it to black.
  for (bool one_more : {false, true}) {
    std::vector<unsigned char> column(2000 * 3);
    for (int y = 0; y < 2000; ++y) {
      const unsigned char grey = y % 2 || (one_more && y == 0) ? 76 : 77;
      column[3 * y] = column[3 * y + 1] = column[3 * y + 2] = grey;
    }
    PictureScaler scaler;
    ASSERT_EQ(1, scaler.Start(1, 2000, 1, 1, 3));
    for (int y = 0; y < 2000; y += 500)
      scaler.AddRows(column.data() + 3 * y, 3, 500);
    ASSERT_EQ(1, scaler.rows_done());
    EXPECT_EQ(one_more, scaler.Dark(0, 0));
  }
}

TEST(PictureScalerTest, LargestSourceDoesNotOverflow) {
  // The tallest and widest source at full brightness with one black column
  // in three: every sum is at its largest.
  constexpr int kWidth = 65535, kHeight = 65535;
  std::vector<unsigned char> white(static_cast<size_t>(kWidth) * 3, 255);
  for (int x = 0; x < kWidth; x += 3)
    white[3 * x] = white[3 * x + 1] = white[3 * x + 2] = 0;
  PictureScaler scaler;
  ASSERT_EQ(1, scaler.Start(kWidth, kHeight, 160, 80, 3));
  scaler.AddRows(white.data(), 0, kHeight);
  ASSERT_EQ(80, scaler.rows_done());
  // Two thirds white: 680 on average, far above the threshold.
  for (int row : {0, 79}) {
    for (int x : {0, 159})
      EXPECT_FALSE(scaler.Dark(x, row));
  }
}

// A random run-length code for a picture of `width` x `height`: runs (some
// past the row's end), literals, deltas, early ends of line, rows coded
// again as the one before, and now and then an early end of bitmap.
Bytes RandomRunLengthCode(int width, int height, bool four, unsigned seed) {
  std::mt19937 random(seed);
  auto below = [&random](int n) { return static_cast<int>(random() % n); };
  const int indices = four ? 16 : 24;  // some past the palette
  Bytes code, last_row;
  for (int row = 0; row < height;) {
    if (below(40) == 0)
      break;  // end of bitmap below
    Bytes line;
    if (!last_row.empty() && below(3) == 0) {
      line = last_row;
    } else {
      for (int x = 0; x < width;) {
        const int kind = below(12);
        if (kind < 6) {
          const int count = 1 + below(std::min(255, width - x + 3));
          line.push_back(static_cast<unsigned char>(count));
          line.push_back(static_cast<unsigned char>(
              four ? below(16) << 4 | below(16) : below(indices)));
          x += count;
        } else if (kind < 10) {
          const int count = 3 + below(std::min(253, width - x + 3));
          line.push_back(0);
          line.push_back(static_cast<unsigned char>(count));
          const int bytes = four ? (count + 1) / 2 : count;
          for (int i = 0; i < bytes; ++i)
            line.push_back(
                static_cast<unsigned char>(four ? below(256) : below(indices)));
          if (bytes % 2)
            line.push_back(0);
          x += count;
        } else if (kind == 10) {
          const int right = below(6);
          line.insert(line.end(), {0, 2, static_cast<unsigned char>(right), 0});
          x += right;
        } else {
          break;  // early end of line
        }
      }
    }
    last_row = line;
    code.insert(code.end(), line.begin(), line.end());
    if (below(15) == 0) {
      // Down a row or two, ending this one.
      const int down = 1 + below(2);
      code.insert(code.end(), {0, 2, static_cast<unsigned char>(below(4)),
                               static_cast<unsigned char>(down)});
      row += down;
      last_row.clear();
    } else {
      code.insert(code.end(), {0, 0});
      ++row;
    }
  }
  code.insert(code.end(), {0, 1});
  return code;
}

TEST(PictureScalerTest, RunLengthRowsAsRunsMatchTheirPixels) {
  // Each coded picture is stretched twice: decoded to pixels for AddRows
  // and handed out as runs for AddRunRows. The colours lie close to the
  // black threshold, so that a weight off by one shows in some result.
  static const struct {
    int source_width, source_height, width, height;
    bool four;
  } kCases[] = {
      {37, 23, 12, 7, false},     // shrink by uneven factors
      {13, 9, 84, 48, true},      // enlarge
      {301, 40, 160, 80, false},  // shrink across, enlarge down
      {513, 17, 72, 14, true},    // alternating runs of 255 and more
      {5, 300, 3, 80, false},     // tall
      {1, 1, 84, 48, false},      // one pixel
      {160, 80, 160, 80, true},   // same size
      {71, 61, 7, 5, false},      // many pixels to each target pixel
  };
  std::mt19937 random(5);
  std::vector<uint32_t> colours;
  for (int i = 0; i < 20; ++i) {
    const int grey = 72 + static_cast<int>(random() % 10);
    colours.push_back(
        static_cast<uint32_t>(grey << 16 | grey << 8 | (grey + i % 3)));
  }
  colours[3] = 0xFFFFFF;
  colours[7] = 0x000000;
  TempDir dir;
  // Two copies: sources are opened without sharing, so one file cannot be
  // open twice on every system.
  const std::string path = dir.Path("coded.bmp");
  const std::string copy = dir.Path("copy.bmp");
  TestPlatform platform;
  int dark = 0, light = 0;
  unsigned seed = 1;
  for (const auto& c : kCases) {
    for (int variant = 0; variant < 6; ++variant, ++seed) {
      SCOPED_TRACE(testing::Message()
                   << c.source_width << "x" << c.source_height << " to "
                   << c.width << "x" << c.height << ", seed " << seed);
      BmpLayout layout;
      layout.width = c.source_width;
      layout.height = c.source_height;
      layout.bits = c.four ? 4 : 8;
      layout.compression = c.four ? 2 : 1;
      layout.palette = PaletteBytes(
          std::vector<uint32_t>(colours.begin(), colours.begin() + 16));
      if (!c.four)
        layout.palette = PaletteBytes(colours);
      layout.pixels =
          RandomRunLengthCode(c.source_width, c.source_height, c.four, seed);
      WriteFile(path, MakeBmp(layout));
      WriteFile(copy, MakeBmp(layout));

      PictureFile pixels, runs;
      ASSERT_EQ(1, pixels.Open(platform, path.c_str()));
      ASSERT_EQ(1, runs.Open(platform, copy.c_str()));
      ASSERT_EQ(1, pixels.StartRows(c.source_width, c.source_height));
      ASSERT_EQ(1, runs.StartRunRows(c.source_height));
      PictureScaler by_pixel, by_run;
      ASSERT_EQ(1, by_pixel.Start(c.source_width, c.source_height, c.width,
                                  c.height, pixels.pixel_bytes()));
      ASSERT_EQ(1, by_run.Start(c.source_width, c.source_height, c.width,
                                c.height, 3));
      by_run.SetPalette(runs.format().palette);
      PictureRowBatch batch;
      while (pixels.NextRows(&batch)) {
        ASSERT_EQ(nullptr, batch.runs);
        by_pixel.AddRows(batch.pixels, batch.stride, batch.count);
      }
      while (runs.NextRows(&batch)) {
        // Runs cover the row, each at least one pixel.
        ASSERT_GT(batch.run_count, 0);
        ASSERT_LE(batch.run_count, c.source_width);
        for (int32_t i = 0; i < batch.run_count; ++i)
          ASSERT_LT(i ? batch.runs[i - 1].end : 0, batch.runs[i].end);
        ASSERT_EQ(c.source_width, batch.runs[batch.run_count - 1].end);
        by_run.AddRunRows(batch.runs, batch.run_count, batch.count);
      }
      ASSERT_EQ(0, pixels.failed());
      ASSERT_EQ(0, runs.failed());
      ASSERT_EQ(c.height, by_pixel.rows_done());
      ASSERT_EQ(c.height, by_run.rows_done());
      int wrong = 0;
      for (int row = 0; row < c.height; ++row) {
        for (int x = 0; x < c.width; ++x) {
          wrong += by_run.Dark(x, row) != by_pixel.Dark(x, row);
          (by_pixel.Dark(x, row) ? dark : light) += 1;
        }
      }
      EXPECT_EQ(0, wrong);
    }
  }
  // Both results come up often, so the comparison means something.
  EXPECT_GT(dark, 2000);
  EXPECT_GT(light, 2000);
}

// The exact weighted sum of `levels` (width x height, a row after another)
// in target pixel (tx, ty), in the units of PictureScaler::Sum.
uint64_t PlainLevelSum(const std::vector<uint32_t>& levels,
                       int64_t sw,
                       int64_t sh,
                       int64_t width,
                       int64_t height,
                       int64_t tx,
                       int64_t ty) {
  auto overlap = [](int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
  };
  uint64_t sum = 0;
  for (int64_t y = 0; y < sh; ++y) {
    const int64_t wy =
        overlap(y * height, (y + 1) * height, ty * sh, (ty + 1) * sh);
    for (int64_t x = 0; wy && x < sw; ++x) {
      const int64_t wx =
          overlap(x * width, (x + 1) * width, tx * sw, (tx + 1) * sw);
      sum += static_cast<uint64_t>(wx * wy) * levels[y * sw + x];
    }
  }
  return sum;
}

TEST(PictureScalerTest, LevelRowsSumExactlyHoweverTheyCome) {
  // Rows that lie whole in a target row are summed per pixel first; rows
  // across a target row's end, equal rows in batches, rows with a span and
  // tens of thousands of the largest levels in one target row must all
  // give the exact sums.
  struct Case {
    int32_t source_width, source_height, width, height;
    bool spans;
  } cases[] = {
      {333, 217, 84, 48, false}, {97, 61, 72, 14, true},
      {13, 11, 160, 80, false},  {4000, 3, 84, 48, false},
      {7, 40000, 3, 1, false},   {1001, 777, 83, 47, true},
  };
  std::mt19937 random(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.source_width << " x " << c.source_height << " to "
                 << c.width << " x " << c.height);
    const size_t width = static_cast<size_t>(c.source_width);
    std::vector<uint32_t> levels(width * c.source_height);
    for (int32_t y = 0; y < c.source_height; ++y) {
      // Runs of equal rows, the largest level, and noise.
      const bool equal = y > 0 && y % 5 != 0;
      for (size_t x = 0; x < width; ++x) {
        uint32_t& level = levels[y * width + x];
        level = equal                     ? levels[(y - 1) * width + x]
                : c.source_height > 10000 ? 4 * 65535
                                          : random() % (4 * 65535 + 1);
      }
    }
    PictureScaler scaler;
    ASSERT_EQ(
        1, scaler.Start(c.source_width, c.source_height, c.width, c.height, 0));
    scaler.UseLevels();
    for (int32_t y = 0; y < c.source_height;) {
      // A batch of the equal rows that follow, or a few rows.
      int32_t equal = 1;
      while (y + equal < c.source_height && (y + equal) % 5 != 0)
        ++equal;
      const uint32_t* row = &levels[y * width];
      if (c.spans && y % 2) {
        // Where the row holds its first level, a span without it.
        int32_t begin = 0;
        while (begin < c.source_width && row[begin] == row[0])
          ++begin;
        scaler.AddLevelRows(row, 0, equal, begin, c.source_width, row[0]);
      } else if (y % 3) {
        scaler.AddLevelRows(row, 0, equal);
      } else {
        scaler.AddLevelRows(row, width, equal);
      }
      y += equal;
    }
    ASSERT_EQ(c.height, scaler.rows_done());
    EXPECT_EQ(257u * c.source_width * c.source_height, scaler.divisor());
    int wrong = 0;
    for (int32_t ty = 0; ty < c.height; ++ty)
      for (int32_t tx = 0; tx < c.width; ++tx)
        wrong += scaler.Sum(tx, ty) != PlainLevelSum(levels, c.source_width,
                                                     c.source_height, c.width,
                                                     c.height, tx, ty);
    EXPECT_EQ(0, wrong);
  }
}

TEST(PictureScalerTest, IndexLevelsOfWholeColoursAreSummedAsColours) {
  // Levels that are all 257 times a colour's are summed in colours: the
  // sums and the divisor are 257 times smaller, the averages the same;
  // any other level keeps them as they are.
  constexpr int32_t kWidth = 301, kHeight = 29;
  std::mt19937 random(5);
  std::vector<unsigned char> indices(kWidth * kHeight);
  for (unsigned char& index : indices)
    index = static_cast<unsigned char>(random());
  for (bool whole : {true, false}) {
    uint32_t levels[256];
    for (uint32_t i = 0; i < 256; ++i)
      levels[i] = 257 * ((i * 7) % 1021);
    if (!whole)
      levels[200] += 1;
    std::vector<uint32_t> pixel_levels(indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
      pixel_levels[i] = levels[indices[i]];
    PictureScaler scaler;
    ASSERT_EQ(1, scaler.Start(kWidth, kHeight, 84, 14, 0));
    scaler.SetIndexLevels(levels);
    scaler.AddIndexRows(indices.data(), kWidth, kHeight, 8);
    ASSERT_EQ(14, scaler.rows_done());
    const uint64_t scale = whole ? 257 : 1;
    EXPECT_EQ(uint64_t{kWidth} * kHeight * 257 / scale, scaler.divisor());
    int wrong = 0;
    for (int32_t ty = 0; ty < 14; ++ty)
      for (int32_t tx = 0; tx < 84; ++tx)
        wrong += scaler.Sum(tx, ty) * scale !=
                 PlainLevelSum(pixel_levels, kWidth, kHeight, 84, 14, tx, ty);
    EXPECT_EQ(0, wrong) << (whole ? "whole colours" : "a level between");
  }
}

}  // namespace
}  // namespace brassfinch
