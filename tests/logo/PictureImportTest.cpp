// PNG and GIF files as bitmaps: routed by their names, sized and stretched
// by the window's settings, reduced with full precision and transparency,
// bounded before anything large is allocated, and stopped between blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/support/GifFixtures.h"
#include "tests/support/PictureChecks.h"
#include "tests/support/PngFixtures.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

// A grey 8-bit picture, value (x * 37 + y * 11) % 256.
Bytes GreyPng(uint32_t width, uint32_t height) {
  Bytes rows;
  for (uint32_t y = 0; y < height; ++y) {
    rows.push_back(0);  // no filter
    for (uint32_t x = 0; x < width; ++x)
      rows.push_back(static_cast<unsigned char>((x * 37 + y * 11) % 256));
  }
  return MakePng(width, height, 8, 0, false, rows);
}

Bytes SmallGif(int width, int height) {
  GifLayout layout{width, height, {0x000000, 0xFFFFFF}, {}};
  GifFrame frame;
  frame.width = width;
  frame.height = height;
  for (int i = 0; i < width * height; ++i)
    frame.indices.push_back(static_cast<unsigned char>(i % 3 == 0));
  layout.frames.push_back(frame);
  return MakeGif(layout);
}

class PictureImportTest : public ::testing::Test {
 protected:
  TempDir dir_;
  TestPlatform platform_;
};

TEST_F(PictureImportTest, NamesInAnyCaseDecideTheDecoder) {
  SKIP_WITHOUT_SYSTEM_PICTURES();
  const Bytes png = GreyPng(10, 4);
  const Bytes gif = SmallGif(10, 4);
  struct Case {
    const char* name;
    const Bytes* file;
    int loaded;
    const char* reason;
  } cases[] = {
      {"a.png", &png, 1, nullptr},
      {"a.PNG", &png, 1, nullptr},
      {"a.gif", &gif, 1, nullptr},
      {"a.GiF", &gif, 1, nullptr},
      // Judged on the name, not the bytes.
      {"a.png.gif", &png, 0, "not a GIF picture"},
      {"b.png", &gif, 0, "not a PNG picture"},
      {"c.bmp", &png, 0, "not a BMP picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.Path(c.name);
    WriteFile(path, *c.file);
    LogoCanvas canvas;
    JobControl control;
    EXPECT_EQ(c.loaded, canvas.LoadLogoFile(platform_, path.c_str(), 0,
                                            OutputChoice::Auto, &control));
    if (c.reason) {
      EXPECT_STREQ(c.reason, control.reason());
    }
    if (c.loaded) {
      EXPECT_EQ(LogoKind::Network, canvas.kind());
    }
  }
}

TEST_F(PictureImportTest, SettingsDecideSizeKindAndStretching) {
  SKIP_WITHOUT_SYSTEM_PICTURES();
  struct Case {
    uint32_t width, height;
    OutputChoice choice;
    int stretch;
    int32_t logical_width, logical_height;
    LogoKind kind;
  } cases[] = {
      {100, 60, OutputChoice::Auto, 0, 84, 48, LogoKind::Startup},
      {60, 20, OutputChoice::Auto, 1, 72, 28, LogoKind::Logo3210},
      {72, 14, OutputChoice::Auto, 1, 72, 14, LogoKind::Network},
      {84, 48, OutputChoice::GroupGraphic, 1, 72, 14, LogoKind::Network},
      {20, 10, OutputChoice::StartupGraphic, 0, 84, 48, LogoKind::Startup},
      {300, 200, OutputChoice::Auto, 0, 84, 48, LogoKind::Startup},
      {301, 203, OutputChoice::Logo3210, 1, 72, 28, LogoKind::Logo3210},
  };
  for (const bool gif : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << (gif ? "gif " : "png ") << c.width << " x " << c.height
                   << " stretch " << c.stretch);
      const std::string path = dir_.Path(gif ? "p.gif" : "p.png");
      const Bytes file =
          gif ? SmallGif(static_cast<int>(c.width), static_cast<int>(c.height))
              : GreyPng(c.width, c.height);
      WriteFile(path, file);
      LevelPicture reference;
      std::string error;
      ASSERT_TRUE(StbLevels(file, &reference, &error)) << error;
      LogoCanvas canvas;
      ASSERT_EQ(
          1, canvas.LoadLogoFile(platform_, path.c_str(), c.stretch, c.choice));
      EXPECT_EQ(c.logical_width, canvas.logical_width());
      EXPECT_EQ(c.logical_height, canvas.logical_height());
      EXPECT_EQ(c.kind, canvas.kind());
      EXPECT_EQ(0, CountCanvasDifferences(canvas, reference, c.stretch));
    }
  }
}

TEST_F(PictureImportTest, SixteenBitSamplesAndAlphaDecideByFullPrecision) {
  SKIP_WITHOUT_SYSTEM_PICTURES();
  // Grey 19660 is black and 19661 background: 4 x value against
  // 306 x 257. Cut to their top eight bits, both would be 76 and black.
  Bytes grey = {0, 0x4C, 0xCC, 0x4C, 0xCD};
  // Black at alpha 128 over the background is still black; at 127 it is
  // background; fully transparent is background whatever its colour.
  Bytes alpha = {0, 0, 128, 0, 127, 0, 0};  // grey, alpha
  // A palette whose second entry is transparent.
  Bytes indexed = {0, 0x10};  // 2 bits a pixel: indices 0 and 1
  struct Case {
    const char* name;
    Bytes file;
    std::vector<int> dark;
  } cases[] = {
      {"16-bit grey", MakePng(2, 1, 16, 0, false, grey), {1, 0}},
      {"8-bit grey and alpha", MakePng(3, 1, 8, 4, false, alpha), {1, 0, 0}},
      {"palette with transparency",
       MakePng(2, 1, 2, 3, false, indexed,
               {{"PLTE", {0, 0, 0, 0, 0, 0}}, {"tRNS", {255, 0}}}),
       {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.Path("p.png");
    WriteFile(path, c.file);
    for (int stretch : {0, 1}) {
      LogoCanvas canvas;
      ASSERT_EQ(1, canvas.LoadLogoFile(platform_, path.c_str(), stretch,
                                       OutputChoice::Auto));
      for (size_t x = 0; x < c.dark.size(); ++x) {
        // Stretched to 72 pixels, each source pixel covers whole columns.
        const int column = stretch ? static_cast<int>(x * 72 / c.dark.size())
                                   : static_cast<int>(x);
        EXPECT_EQ(c.dark[x], canvas.GetPixel(column, 0))
            << "pixel " << x << " stretch " << stretch;
      }
    }
  }
}

TEST_F(PictureImportTest, SizesAreRefusedBeforeAnythingLargeIsRead) {
  SKIP_WITHOUT_SYSTEM_PICTURES();
  struct Case {
    const char* name;
    Bytes file;
    const char* reason;
  } cases[] = {
      {"png wider than 65535", MakePng(65536, 1, 1, 0, false, {}),
       "too large to read (more than 65,535 pixels a side)"},
      {"png taller than 65535", MakePng(1, 65536, 1, 0, false, {}),
       "too large to read (more than 65,535 pixels a side)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.Path("p.png");
    WriteFile(path, c.file);
    LogoCanvas canvas;
    JobControl control;
    EXPECT_EQ(0, canvas.LoadLogoFile(platform_, path.c_str(), 1,
                                     OutputChoice::Auto, &control));
    EXPECT_STREQ(c.reason, control.reason());
  }
}

TEST_F(PictureImportTest, InterlacedPicturesOfAnySizeGoInPassByPass) {
  SKIP_WITHOUT_SYSTEM_PICTURES();
  // Pictures of each form their pass rows are decoded in, their seven
  // passes stored one after another; each pass row goes into the sums at
  // its own place, so the result is that of the whole picture. The grey
  // one is over 4,194,304 pixels.
  struct Case {
    int colour_type, depth, width, height;
  } cases[] = {
      {0, 8, 2100, 2001},  // as red, green, blue and alpha
      {2, 8, 301, 203},    // as stored
      {0, 16, 299, 157},   // as stored
      {6, 8, 157, 97},     // as stored, put over the background
  };
  static const int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                  {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                  {0, 1, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour type " << c.colour_type << ", "
                                    << c.depth << " bits");
    const int channels = c.colour_type == 2 ? 3 : c.colour_type == 6 ? 4 : 1;
    auto sample = [](int x, int y, int channel) {
      return static_cast<unsigned char>((x / 37 + y / 23 + channel) % 2
                                            ? 40 + (x + channel * 9) % 50
                                            : 200 - (y + channel * 5) % 60);
    };
    Bytes passes;
    for (const auto& [x0, y0, dx, dy] : kPass) {
      for (int y = y0; y < c.height; y += dy) {
        if (x0 >= c.width)
          continue;
        passes.push_back(0);  // no filter
        for (int x = x0; x < c.width; x += dx) {
          for (int channel = 0; channel < channels; ++channel) {
            passes.push_back(sample(x, y, channel));
            if (c.depth == 16)
              passes.push_back(sample(y, x, channel));
          }
        }
      }
    }
    const Bytes file =
        MakePng(c.width, c.height, c.depth, c.colour_type, true, passes);
    const std::string path = dir_.Path("interlaced.png");
    WriteFile(path, file);
    LevelPicture reference;
    std::string error;
    ASSERT_TRUE(StbLevels(file, &reference, &error)) << error;
    // Every pixel's level, then the logos.
    LevelPicture decoded;
    ASSERT_EQ(1, DecodeLevels(platform_, path, PictureFormat::kPng, &decoded));
    EXPECT_EQ(0, CountDifferentLevels(decoded, reference));
    for (int stretch : {0, 1}) {
      SCOPED_TRACE(stretch ? "stretched" : "copied");
      LogoCanvas canvas;
      JobControl control;
      ASSERT_EQ(1, canvas.LoadLogoFile(platform_, path.c_str(), stretch,
                                       OutputChoice::Auto, &control))
          << (control.reason() ? control.reason() : "");
      EXPECT_EQ(0, CountCanvasDifferences(canvas, reference, stretch));
    }
  }
}

TEST_F(PictureImportTest, PicturesWithAlphaMixLikeTheReference) {
  SKIP_WITHOUT_SYSTEM_PICTURES();
  // 300 x 220 8-bit red, green, blue and alpha, every alpha in each row:
  // each channel's mix over the background, worked out a row at a time,
  // checked against the reference decoder put over the background pixel
  // by pixel.
  Bytes rows;
  for (uint32_t y = 0; y < 220; ++y) {
    rows.push_back(0);  // no filter
    for (uint32_t x = 0; x < 300; ++x) {
      rows.push_back(static_cast<unsigned char>(x * 7 + y));
      rows.push_back(static_cast<unsigned char>(x * 3 + y * 5));
      rows.push_back(static_cast<unsigned char>(y * 11 + x));
      rows.push_back(static_cast<unsigned char>((x * 13 + y * 17) % 256));
    }
  }
  const Bytes file = MakePng(300, 220, 8, 6, false, rows);
  const std::string path = dir_.Path("alpha.png");
  WriteFile(path, file);
  LevelPicture reference;
  std::string error;
  ASSERT_TRUE(StbLevels(file, &reference, &error)) << error;
  LevelPicture decoded;
  ASSERT_EQ(1, DecodeLevels(platform_, path, PictureFormat::kPng, &decoded));
  EXPECT_EQ(0, CountDifferentLevels(decoded, reference));
  for (int stretch : {0, 1}) {
    LogoCanvas canvas;
    ASSERT_EQ(1, canvas.LoadLogoFile(platform_, path.c_str(), stretch,
                                     OutputChoice::Auto));
    EXPECT_EQ(0, CountCanvasDifferences(canvas, reference, stretch))
        << "stretch " << stretch;
  }
}

TEST_F(PictureImportTest, RowsAsStoredComeInBlocksOfTheWantedRows) {
  SKIP_WITHOUT_SYSTEM_PICTURES();
#ifdef _WIN32
  GTEST_SKIP() << "the imaging component gives levels only";
#endif
  // Palette indices and RGB bytes come as the file stores them, several
  // rows a batch, each row where the stride says, and no row past the
  // ones asked for.
  struct Case {
    int colour_type, channels;
    RowForm form;
  } cases[] = {{3, 1, RowForm::kIndices}, {2, 3, RowForm::kColours}};
  constexpr int kWidth = 37, kHeight = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour type " << c.colour_type);
    Bytes rows, palette;
    for (int i = 0; i < 256; ++i)
      palette.insert(palette.end(), {static_cast<unsigned char>(i), 0, 0});
    for (int y = 0; y < kHeight; ++y) {
      rows.push_back(0);  // no filter
      for (int x = 0; x < kWidth * c.channels; ++x)
        rows.push_back(static_cast<unsigned char>(x * 3 + y * 7));
    }
    const std::string path = dir_.Path("rows.png");
    WriteFile(path, MakePng(kWidth, kHeight, 8, c.colour_type, false, rows,
                            {{"PLTE", palette}}));
    for (int wanted : {kHeight, 21}) {
      PictureFile picture;
      ASSERT_EQ(1, picture.Open(platform_, path.c_str(), PictureFormat::kPng,
                                nullptr));
      ASSERT_EQ(1, picture.Start(c.form, kWidth, wanted));
      PictureRowBatch batch;
      int y = 0, largest = 0;
      while (picture.NextRows(&batch)) {
        ASSERT_EQ(y, batch.y);
        largest = std::max(largest, batch.count);
        for (int i = 0; i < batch.count; ++i, ++y) {
          const unsigned char* row = batch.pixels + batch.stride * i;
          ASSERT_EQ(0,
                    std::memcmp(row, &rows[y * (kWidth * c.channels + 1) + 1],
                                kWidth * c.channels))
              << "row " << y;
        }
      }
      EXPECT_EQ(0, picture.failed());
      EXPECT_EQ(wanted, y);
      EXPECT_GT(largest, 1);
    }
  }
  // The lines of a GIF frame that fills its screen, likewise.
  GifLayout layout{kWidth, kHeight, {}, {}};
  for (uint32_t i = 0; i < 8; ++i)
    layout.colours.push_back(i * 0x203040);
  GifFrame frame;
  frame.width = kWidth;
  frame.height = kHeight;
  for (int i = 0; i < kWidth * kHeight; ++i)
    frame.indices.push_back(static_cast<unsigned char>((i * 5 + i / 7) % 8));
  layout.frames.push_back(frame);
  const std::string path = dir_.Path("lines.gif");
  WriteFile(path, MakeGif(layout));
  PictureFile picture;
  ASSERT_EQ(
      1, picture.Open(platform_, path.c_str(), PictureFormat::kGif, nullptr));
  ASSERT_EQ(1, picture.Start(RowForm::kIndices, kWidth, kHeight));
  PictureRowBatch batch;
  int y = 0, largest = 0;
  while (picture.NextRows(&batch)) {
    largest = std::max(largest, batch.count);
    for (int i = 0; i < batch.count; ++i, ++y)
      ASSERT_EQ(0, std::memcmp(batch.pixels + batch.stride * i,
                               &frame.indices[y * kWidth], kWidth))
          << "GIF line " << y;
  }
  EXPECT_EQ(0, picture.failed());
  EXPECT_EQ(kHeight, y);
  EXPECT_GT(largest, 1);
}

TEST_F(PictureImportTest, CopyingReadsOnlyTheRowsThatReachTheCanvas) {
  SKIP_WITHOUT_SYSTEM_PICTURES();
  // A grey PNG whose row 150 has a filter type that does not exist, and a
  // GIF cut off halfway through its pixels: both damaged well below the
  // 48 rows a copy takes.
  Bytes rows;
  for (uint32_t y = 0; y < 200; ++y) {
    rows.push_back(y == 150 ? 9 : 0);
    for (uint32_t x = 0; x < 100; ++x)
      rows.push_back(static_cast<unsigned char>(x < 50 ? 0 : 255));
  }
  const Bytes png = MakePng(100, 200, 8, 0, false, rows);
  GifLayout layout{100, 200, {0x000000, 0xFFFFFF}, {}};
  GifFrame frame;
  frame.width = 100;
  frame.height = 200;
  for (int i = 0; i < 100 * 200; ++i)
    frame.indices.push_back(static_cast<unsigned char>((i * 7 + i / 100) % 2));
  layout.frames.push_back(frame);
  Bytes gif = MakeGif(layout);
  gif.resize(gif.size() / 2);
  // The Windows imaging component decodes a whole frame on the first rows
  // asked of it, so there damage anywhere refuses a copy too.
#ifdef _WIN32
  const int copies = 0;
#else
  const int copies = 1;
#endif
  struct Case {
    const char* name;
    const Bytes* file;
    int copies;
    const char* reason;
  } cases[] = {{"p.png", &png, copies, "damaged PNG data"},
               {"p.gif", &gif, copies, "cut short"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.Path(c.name);
    WriteFile(path, *c.file);
    LogoCanvas copied;
    JobControl copy_control;
    EXPECT_EQ(c.copies, copied.LoadLogoFile(platform_, path.c_str(), 0,
                                            OutputChoice::Auto, &copy_control));
    LogoCanvas stretched;
    JobControl stretch_control;
    EXPECT_EQ(0, stretched.LoadLogoFile(platform_, path.c_str(), 1,
                                        OutputChoice::Auto, &stretch_control));
    EXPECT_STREQ(c.reason, stretch_control.reason());
  }
  if (!copies)
    return;
  // The PNG's copied rows are its pixels: black on the left, background on
  // the right.
  const std::string path = dir_.Path("p.png");
  WriteFile(path, png);
  LogoCanvas canvas;
  ASSERT_EQ(
      1, canvas.LoadLogoFile(platform_, path.c_str(), 0, OutputChoice::Auto));
  EXPECT_EQ(1, canvas.GetPixel(49, 47));
  EXPECT_EQ(0, canvas.GetPixel(50, 47));
}

// Stops at the first block boundary after `after` reports.
class StoppingControl : public JobControl {
 public:
  explicit StoppingControl(int after) : after_(after) {}
  void ReportProgress(uint64_t done, uint64_t total) override {
    ++reports;
    last_done = done;
    last_total = total;
  }
  int StopRequested() const override { return reports > after_; }
  int reports = 0;
  uint64_t last_done = 0, last_total = 0;

 private:
  int after_;
};

TEST_F(PictureImportTest, StopsBetweenBlocksAndReportsRows) {
  SKIP_WITHOUT_SYSTEM_PICTURES();
  const Bytes png = GreyPng(300, 500);
  GifLayout interlaced{300, 500, {0, 0xFFFFFF}, {}};
  GifFrame frame;
  frame.width = 300;
  frame.height = 500;
  frame.interlaced = true;
  frame.indices.assign(300 * 500, 1);
  interlaced.frames.push_back(frame);
  const Bytes gif = MakeGif(interlaced);
  for (const auto& [name, file] :
       {std::pair{"p.png", &png}, std::pair{"p.gif", &gif}}) {
    SCOPED_TRACE(name);
    const std::string path = dir_.Path(name);
    WriteFile(path, *file);
    for (int stretch : {0, 1}) {
      // Left to run, every row is reported.
      StoppingControl runs(1 << 30);
      LogoCanvas canvas;
      ASSERT_EQ(1, canvas.LoadLogoFile(platform_, path.c_str(), stretch,
                                       OutputChoice::Auto, &runs));
      EXPECT_GT(runs.reports, 2);
      EXPECT_EQ(500u, runs.last_total);
      // Stopped after the second report: nothing drawn, and said why.
      StoppingControl stops(2);
      LogoCanvas stopped;
      stopped.SetPixel(1, 1, 1);
      EXPECT_EQ(0, stopped.LoadLogoFile(platform_, path.c_str(), stretch,
                                        OutputChoice::Auto, &stops));
      EXPECT_EQ(3, stops.reports);
      EXPECT_EQ(1, stopped.GetPixel(1, 1));
      EXPECT_STREQ("stopped before the end", stops.reason());
    }
  }
}

}  // namespace
}  // namespace brassfinch
