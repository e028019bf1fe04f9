#include "logo/PictureRendering.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "logo/LogoCanvas.h"
#include "tests/support/BmpFixtures.h"

namespace brassfinch {
namespace {

constexpr RenderMode kAllModes[] = {RenderMode::kThreshold, RenderMode::kFloyd,
                                    RenderMode::kAtkinson,
                                    RenderMode::kOrdered};

// A block of width x height pixels whose level (x, y) is level(x, y), in
// 16-bit sums (a divisor of 257, as a 16-bit picture gives).
struct Block {
  int32_t width;
  int32_t height;
  std::vector<uint64_t> sums;
  AveragedLevels levels() const {
    AveragedLevels l;
    l.sums = sums.data();
    l.stride = width;
    l.width = width;
    l.height = height;
    l.divisor = 257;
    return l;
  }
};

Block MakeBlock(int32_t width,
                int32_t height,
                const std::function<uint64_t(int, int)>& level257) {
  Block b{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b.sums.push_back(level257(x, y));
  return b;
}

std::vector<unsigned char> Render(const Block& block,
                                  RenderMode mode,
                                  bool invert = false,
                                  uint32_t threshold = kDefaultThreshold) {
  RenderSettings settings;
  settings.mode = mode;
  settings.invert = invert;
  settings.threshold = threshold;
  std::vector<unsigned char> on(block.sums.size(), 7);
  EXPECT_EQ(1, RenderLevels(block.levels(), settings, on.data()));
  return on;
}

double OnFraction(const std::vector<unsigned char>& on) {
  size_t count = 0;
  for (unsigned char v : on)
    count += v;
  return static_cast<double>(count) / on.size();
}

TEST(PictureRenderingTest, AFlatGreyComesOutInTheShareOfItsLevel) {
  // Atkinson's diffusion drops a quarter of every error, so it holds the
  // share only in the middle of the range: towards either end it clips to
  // all off or all on, its known look.
  static const struct {
    RenderMode mode;
    double tolerance;
    double lowest, highest;
  } kModes[] = {{RenderMode::kFloyd, 0.02, 0, 1020},
                {RenderMode::kOrdered, 0.02, 0, 1020},
                {RenderMode::kAtkinson, 0.05, 330, 690}};
  // Levels of R + 2G + B, some between whole levels.
  static const double kLevels[] = {0,   30,  128, 255.5, 306, 400, 510,
                                   612, 700, 777, 900,   990, 1020};
  for (const auto& m : kModes) {
    for (double level : kLevels) {
      SCOPED_TRACE(testing::Message()
                   << RenderModeWords(m.mode) << ", level " << level);
      const uint64_t sum = static_cast<uint64_t>(level * 257 + 0.5);
      const Block grey = MakeBlock(84, 48, [sum](int, int) { return sum; });
      const auto on = Render(grey, m.mode);
      const double expected = 1.0 - level / 1020;
      if (level >= m.lowest && level <= m.highest)
        EXPECT_NEAR(expected, OnFraction(on), m.tolerance);
      else if (level > 510)
        EXPECT_LE(OnFraction(on), expected);
      else
        EXPECT_GE(OnFraction(on), expected);
      // The same levels always give the same pixels.
      EXPECT_EQ(on, Render(grey, m.mode));
    }
  }
}

TEST(PictureRenderingTest, ARampDarkensBandByBandTowardsItsDarkEnd) {
  // Black at the left, white at the right; bands of 12 columns.
  const Block ramp = MakeBlock(84, 48, [](int x, int) {
    return static_cast<uint64_t>(x) * 1020 * 257 / 83;
  });
  for (RenderMode mode : kAllModes) {
    SCOPED_TRACE(RenderModeWords(mode));
    const auto on = Render(ramp, mode);
    double before = 2;
    for (int band = 0; band < 7; ++band) {
      int count = 0;
      for (int y = 0; y < 48; ++y)
        for (int x = band * 12; x < band * 12 + 12; ++x)
          count += on[y * 84 + x];
      const double fraction = count / (12.0 * 48);
      EXPECT_LE(fraction, before) << "band " << band;
      before = fraction;
    }
    EXPECT_EQ(1, on[0]);
    EXPECT_EQ(0, on[83]);
  }
}

TEST(PictureRenderingTest, InvertIsTheExactComplementInEveryMode) {
  const Block photo = MakeBlock(37, 23, [](int x, int y) {
    return static_cast<uint64_t>((x * 131 + y * 71 + x * y * 7) % 1021) * 257;
  });
  for (RenderMode mode : kAllModes) {
    SCOPED_TRACE(RenderModeWords(mode));
    const auto plain = Render(photo, mode);
    const auto inverted = Render(photo, mode, true);
    for (size_t i = 0; i < plain.size(); ++i)
      ASSERT_EQ(1 - plain[i], inverted[i]) << i;
  }
}

TEST(PictureRenderingTest, ThresholdIsOnBelowTheChosenLevelOnly) {
  static const struct {
    uint32_t threshold;
    uint64_t sum;  // of 257 per level
    unsigned char on;
  } kCases[] = {
      {306, 305 * 257, 1},
      {306, 306 * 257 - 1, 1},
      {306, 306 * 257, 0},
      {306, 1020 * 257, 0},
      {0, 0, 0},
      {1020, 1020 * 257 - 1, 1},
      {1020, 1020 * 257, 0},
      {600, 599 * 257 + 256, 1},
      {600, 600 * 257, 0},
      {1, 0, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.threshold << ", " << c.sum);
    const Block one = MakeBlock(1, 1, [&c](int, int) { return c.sum; });
    EXPECT_EQ(c.on, Render(one, RenderMode::kThreshold, false, c.threshold)[0]);
  }
}

TEST(PictureRenderingTest, ABlockWiderThanTheLogoIsRefused) {
  const Block wide = MakeBlock(161, 1, [](int, int) { return 0; });
  std::vector<unsigned char> on(161, 7);
  EXPECT_EQ(0, RenderLevels(wide.levels(), RenderSettings(), on.data()));
  EXPECT_EQ(7, on[0]);
}

TEST(PictureRenderingTest, PlacementChoosesTheRectangles) {
  static const struct {
    Placement placement;
    int32_t w, h, logo_w, logo_h;
    PlacedRectangle expected;
  } kCases[] = {
      {Placement::kStretch, 200, 100, 84, 48, {0, 0, 200, 100, 0, 0, 84, 48}},
      {Placement::kFit, 200, 100, 84, 48, {0, 0, 200, 100, 0, 3, 84, 42}},
      {Placement::kFit, 100, 200, 84, 48, {0, 0, 100, 200, 30, 0, 24, 48}},
      {Placement::kFit, 84, 48, 84, 48, {0, 0, 84, 48, 0, 0, 84, 48}},
      {Placement::kFit, 10000, 1, 72, 14, {0, 0, 10000, 1, 0, 6, 72, 1}},
      {Placement::kFill, 200, 100, 84, 48, {12, 0, 175, 100, 0, 0, 84, 48}},
      {Placement::kFill, 100, 200, 84, 48, {0, 71, 100, 57, 0, 0, 84, 48}},
      {Placement::kFill, 1, 10000, 72, 14, {0, 4999, 1, 1, 0, 0, 72, 14}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << PlacementWords(c.placement) << " " << c.w << "x" << c.h);
    const PlacedRectangle r =
        PlacePicture(c.placement, c.w, c.h, c.logo_w, c.logo_h);
    EXPECT_EQ(c.expected.source_x, r.source_x);
    EXPECT_EQ(c.expected.source_y, r.source_y);
    EXPECT_EQ(c.expected.source_width, r.source_width);
    EXPECT_EQ(c.expected.source_height, r.source_height);
    EXPECT_EQ(c.expected.target_x, r.target_x);
    EXPECT_EQ(c.expected.target_y, r.target_y);
    EXPECT_EQ(c.expected.target_width, r.target_width);
    EXPECT_EQ(c.expected.target_height, r.target_height);
  }
}

// Pictures drawn into a canvas through the whole import: the placements and
// the rendering on bitmaps of every storage.
class PicturePlacementTest : public ::testing::Test {
 protected:
  // Converts a bitmap stretched into a startup graphic (84 x 48).
  LogoCanvas Draw(const Bytes& bmp, const RenderSettings& settings) {
    const std::string path = dir_.Path("p.bmp");
    WriteFile(path, bmp);
    LogoCanvas canvas;
    canvas.set_render_settings(settings);
    EXPECT_EQ(1, canvas.LoadBitmapFile(platform_, path.c_str(), 1,
                                       OutputChoice::StartupGraphic));
    return canvas;
  }

  static Bytes Bitmap(int width,
                      int height,
                      int bits,
                      bool top_down,
                      const std::function<bool(int, int)>& dark) {
    BmpLayout layout;
    layout.width = width;
    layout.height = top_down ? -height : height;
    layout.bits = static_cast<uint32_t>(bits);
    if (bits <= 8)
      layout.palette = PaletteBytes({0xFFFFFF, 0x000000});
    layout.pixels = StoredRows(width, height, bits, top_down,
                               [&](int x, int y) -> uint32_t {
                                 if (bits <= 8)
                                   return dark(x, y) ? 1 : 0;
                                 return dark(x, y) ? 0x000000u : 0xFFFFFFu;
                               });
    return MakeBmp(layout);
  }

  // A bitmap run-length coded in 8 bits, one run of each colour a row:
  // black up to `split(y)`, then white.
  static Bytes RunBitmap(int width,
                         int height,
                         const std::function<int(int)>& split) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = 8;
    layout.compression = 1;
    layout.palette = PaletteBytes({0xFFFFFF, 0x000000});
    for (int stored = 0; stored < height; ++stored) {
      const int y = height - 1 - stored;
      int runs[2] = {split(y), width - split(y)};
      for (int colour = 0; colour < 2; ++colour) {
        for (int left = runs[colour]; left > 0;) {
          const int run = left < 255 ? left : 255;
          layout.pixels.push_back(static_cast<unsigned char>(run));
          layout.pixels.push_back(static_cast<unsigned char>(1 - colour));
          left -= run;
        }
      }
      layout.pixels.push_back(0);
      layout.pixels.push_back(stored == height - 1 ? 1 : 0);
    }
    return MakeBmp(layout);
  }

  static int OnCount(const LogoCanvas& canvas, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        count += canvas.GetPixel(x, y);
    return count;
  }

  TempDir dir_;
  TestPlatform platform_;
};

TEST_F(PicturePlacementTest, BlackRectanglesFitAndFillTheLogo) {
  auto black = [](int, int) { return true; };
  for (int bits : {1, 4, 8, 24}) {
    for (bool top_down : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << bits << " bits, top down " << top_down);
      RenderSettings fit;
      fit.placement = Placement::kFit;
      const LogoCanvas wide =
          Draw(Bitmap(200, 100, bits, top_down, black), fit);
      // 84 x 42 on, 3 rows off above and below.
      EXPECT_EQ(84 * 42, OnCount(wide, 0, 0, 84, 48));
      EXPECT_EQ(84 * 42, OnCount(wide, 0, 3, 84, 45));
      const LogoCanvas tall =
          Draw(Bitmap(100, 200, bits, top_down, black), fit);
      // A centred column 24 wide.
      EXPECT_EQ(24 * 48, OnCount(tall, 0, 0, 84, 48));
      EXPECT_EQ(24 * 48, OnCount(tall, 30, 0, 54, 48));
      RenderSettings fill;
      fill.placement = Placement::kFill;
      EXPECT_EQ(84 * 48,
                OnCount(Draw(Bitmap(200, 100, bits, top_down, black), fill), 0,
                        0, 84, 48));
      // Inverted, the picture goes off and the margins stay off.
      fit.invert = true;
      EXPECT_EQ(0, OnCount(Draw(Bitmap(200, 100, bits, top_down, black), fit),
                           0, 0, 160, 80));
    }
  }
}

TEST_F(PicturePlacementTest, FillCutsTheOverflowEquallyInEveryStorage) {
  // 200 x 100 filled into 84 x 48 keeps columns 12 to 186: a picture black
  // in columns 0 to 11 and from 189 on comes out all off; black up to
  // column 13 and from 187 on turns the left column on (columns 12 and 13
  // are most of it) and the right one not (its black is all cut).
  RenderSettings fill;
  fill.placement = Placement::kFill;
  for (int edge : {12, 14}) {
    SCOPED_TRACE(edge);
    auto dark = [edge](int x, int) { return x < edge || x >= 201 - edge; };
    std::vector<int> counts;
    for (int bits : {1, 4, 8, 24})
      counts.push_back(OnCount(Draw(Bitmap(200, 100, bits, false, dark), fill),
                               0, 0, 160, 80));
    counts.push_back(
        OnCount(Draw(RunBitmap(200, 100, [edge](int) { return edge; }), fill),
                0, 0, 160, 80));
    for (int count : counts)
      EXPECT_EQ(counts[3], count);
    if (edge == 12)
      EXPECT_EQ(0, counts[3]);
    else
      EXPECT_EQ(48, counts[3]);
  }
  // Tall pictures lose rows at the top and the bottom alike.
  auto banded = [](int, int y) { return y < 71 || y >= 128; };
  EXPECT_EQ(0, OnCount(Draw(Bitmap(100, 200, 24, false, banded), fill), 0, 0,
                       160, 80));
  EXPECT_EQ(0, OnCount(Draw(Bitmap(100, 200, 24, true, banded), fill), 0, 0,
                       160, 80));
}

TEST_F(PicturePlacementTest, CopiedPicturesAreRenderedInsideTheLogoOnly) {
  // A mid grey 100 x 60 picture copied into 84 x 48: dithered inside the
  // logo, by the two-colour rule outside it (grey 128 is off).
  BmpLayout layout;
  layout.width = 100;
  layout.height = 60;
  layout.pixels =
      StoredRows(100, 60, 24, false, [](int, int) { return 0x808080u; });
  const std::string path = dir_.Path("grey.bmp");
  WriteFile(path, MakeBmp(layout));
  for (RenderMode mode : kAllModes) {
    SCOPED_TRACE(RenderModeWords(mode));
    RenderSettings settings;
    settings.mode = mode;
    LogoCanvas canvas;
    canvas.set_render_settings(settings);
    ASSERT_EQ(1, canvas.LoadBitmapFile(platform_, path.c_str(), 0,
                                       OutputChoice::Auto));
    const double inside = OnCount(canvas, 0, 0, 84, 48) / (84.0 * 48);
    EXPECT_NEAR(mode == RenderMode::kThreshold ? 0.0 : 1.0 - 512.0 / 1020,
                inside, mode == RenderMode::kAtkinson ? 0.05 : 0.02);
    EXPECT_EQ(0,
              OnCount(canvas, 84, 0, 160, 80) + OnCount(canvas, 0, 48, 84, 80));
  }
}

}  // namespace
}  // namespace brassfinch
