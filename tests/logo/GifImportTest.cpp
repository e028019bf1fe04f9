// GIF files through the system's decoder: the first frame on its screen,
// colour tables of every size, transparency, interlacing, and the files
// that must be refused.

#include <gtest/gtest.h>

#include "tests/support/GifFixtures.h"
#include "tests/support/PictureChecks.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

constexpr uint32_t kBackgroundLevel = (0x66 + 2 * 0xCC + 0x66) * 257;

uint32_t Level(uint32_t rgb) {
  return ((rgb >> 16 & 0xFF) + 2 * (rgb >> 8 & 0xFF) + (rgb & 0xFF)) * 257;
}

std::vector<uint32_t> Colours(size_t count) {
  std::vector<uint32_t> colours;
  for (size_t i = 0; i < count; ++i)
    colours.push_back(static_cast<uint32_t>(i * 0x2F4B17 + 0x0C0000) &
                      0xFFFFFF);
  return colours;
}

GifFrame Frame(int left, int top, int width, int height, size_t colours) {
  GifFrame frame;
  frame.left = left;
  frame.top = top;
  frame.width = width;
  frame.height = height;
  for (int i = 0; i < width * height; ++i)
    frame.indices.push_back(
        static_cast<unsigned char>((i * 7 + i / width) % colours));
  return frame;
}

// What the first frame of `layout` must look like: its pixels on the
// screen, background where it does not reach or is transparent.
LevelPicture Expected(const GifLayout& layout) {
  LevelPicture out;
  out.width = layout.width;
  out.height = layout.height;
  out.levels.assign(static_cast<size_t>(out.width) * out.height,
                    kBackgroundLevel);
  const GifFrame& frame = layout.frames[0];
  const auto& colours = frame.colours.empty() ? layout.colours : frame.colours;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const int sx = frame.left + x, sy = frame.top + y;
      if (sx >= out.width || sy >= out.height)
        continue;
      const unsigned index = frame.indices[y * frame.width + x];
      out.levels[static_cast<size_t>(sy) * out.width + sx] =
          static_cast<int>(index) == frame.transparent
              ? kBackgroundLevel
              : Level(index < colours.size() ? colours[index] : 0);
    }
  }
  return out;
}

class GifImportTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string path_ = dir_.Path("picture.gif");
  TestPlatform platform_;
};

TEST_F(GifImportTest, FirstFrameOnItsScreen) {
  SKIP_WITHOUT_SYSTEM_PICTURES();
  struct Case {
    const char* name;
    GifLayout layout;
    // stb_image refuses frames that reach past the screen, and gives
    // indices past the table colours of its own.
    bool stb = true;
  };
  std::vector<Case> cases;
  for (size_t count : {2, 4, 8, 16, 32, 64, 128, 256}) {
    GifLayout layout{23, 9, Colours(count), {Frame(0, 0, 23, 9, count)}};
    cases.push_back({"global table", layout});
    GifLayout local{23, 9, {}, {Frame(0, 0, 23, 9, count)}};
    local.frames[0].colours = Colours(count);
    std::reverse(local.frames[0].colours.begin(),
                 local.frames[0].colours.end());
    cases.push_back({"local table", local});
  }
  {
    GifLayout layout{12, 7, Colours(16), {Frame(0, 0, 12, 7, 16)}};
    layout.frames[0].transparent = 5;
    cases.push_back({"transparent index", layout});
  }
  for (int height : {1, 2, 5, 9, 17, 30}) {
    GifLayout layout{13, height, Colours(8), {Frame(0, 0, 13, height, 8)}};
    layout.frames[0].interlaced = true;
    cases.push_back({"interlaced", layout});
  }
  {
    GifLayout layout{20, 12, Colours(4), {Frame(5, 3, 7, 4, 4)}};
    cases.push_back({"frame smaller than the screen", layout});
    layout.frames[0].interlaced = true;
    layout.frames[0].transparent = 1;
    cases.push_back({"small interlaced frame with transparency", layout});
  }
  {
    // A frame reaching past the screen is cut at its edge.
    GifLayout layout{10, 6, Colours(4), {Frame(6, 4, 8, 5, 4)}};
    cases.push_back({"frame past the screen", layout, false});
    layout.frames[0].interlaced = true;
    cases.push_back({"interlaced frame past the screen", layout, false});
  }
  {
    // Interlaced lines go in at their rows: no picture is held, whatever
    // the screen's size (this one is over 4,194,304 pixels).
    GifLayout layout{4100, 1100, Colours(16), {Frame(700, 300, 301, 203, 16)}};
    layout.frames[0].interlaced = true;
    cases.push_back({"interlaced frame on a large screen", layout});
  }
  {
    // Indices past a table of two colours are black.
    GifLayout layout{9, 3, Colours(2), {Frame(0, 0, 9, 3, 4)}};
    cases.push_back({"indices past the table", layout, false});
  }
  {
    GifLayout layout{16, 10, Colours(4), {Frame(0, 0, 16, 10, 4)}};
    GifFrame second = Frame(0, 0, 16, 10, 4);
    std::fill(second.indices.begin(), second.indices.end(), 3);
    layout.frames.push_back(second);
    cases.push_back({"animation: only the first frame counts", layout});
  }
  {
    GifLayout layout{200, 90, Colours(256), {Frame(0, 0, 200, 90, 256)}};
    cases.push_back({"larger than the canvas", layout});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.name << ", " << c.layout.colours.size() << " colours, "
                 << c.layout.height << " rows");
    const Bytes file = MakeGif(c.layout);
    WriteFile(path_, file);
    const LevelPicture expected = Expected(c.layout);
    LevelPicture decoded;
    JobControl control;
    ASSERT_EQ(1, DecodeLevels(platform_, path_, PictureFormat::kGif, &decoded,
                              &control))
        << (control.reason() ? control.reason() : "");
    EXPECT_EQ(0, CountDifferentLevels(decoded, expected));
    // stb_image reads it the same way.
    LevelPicture reference;
    std::string error;
    if (c.stb) {
      ASSERT_TRUE(StbLevels(file, &reference, &error)) << error;
      EXPECT_EQ(0, CountDifferentLevels(reference, expected));
    }
    for (int stretch : {0, 1}) {
      LogoCanvas canvas;
      ASSERT_EQ(1, canvas.LoadLogoFile(platform_, path_.c_str(), stretch,
                                       OutputChoice::Auto));
      EXPECT_EQ(0, CountCanvasDifferences(canvas, expected, stretch))
          << "stretch " << stretch;
    }
  }
}

TEST_F(GifImportTest, DamagedFilesAreRefused) {
  SKIP_WITHOUT_SYSTEM_PICTURES();
  GifLayout layout{30, 20, Colours(16), {Frame(0, 0, 30, 20, 16)}};
  const Bytes whole = MakeGif(layout);
  struct Case {
    const char* name;
    Bytes file;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"not a GIF", Bytes(whole.begin() + 1, whole.end()),
                   "not a GIF picture"});
  // Cut inside the screen, the table, the frame header and the pixel data.
  for (size_t size : {size_t{8}, size_t{20}, size_t{13 + 48 + 5},
                      whole.size() / 2, whole.size() - 6})
    cases.push_back(
        {"cut short", Bytes(whole.begin(), whole.begin() + size), "cut short"});
  {
    // Code 30 comes before the table holds that many entries (clear, 1,
    // then 30 with a 5-bit width).
    const std::vector<unsigned char> codes = {0x30, 0x78, 0x11, 0x00};
    // The system's imaging component on Windows says only that the data is
    // damaged.
#ifdef _WIN32
    const char* bad_code = "damaged GIF data";
#else
    const char* bad_code = "bad LZW code in the GIF picture";
#endif
    cases.push_back({"bad LZW code", MakeGif(layout, &codes), bad_code});
  }
  {
    GifLayout empty{0, 5, Colours(2), {Frame(0, 0, 0, 5, 2)}};
    cases.push_back({"empty screen", MakeGif(empty), "an empty picture"});
    GifLayout none{4, 4, Colours(2), {}};
    cases.push_back(
        {"no frame", MakeGif(none), "a GIF file without a picture"});
    GifLayout colourless{4, 4, {}, {Frame(0, 0, 4, 4, 2)}};
    cases.push_back({"no colour table", MakeGif(colourless),
                     "a GIF picture without colours"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path_, c.file);
    for (int stretch : {0, 1}) {
      JobControl control;
      LogoCanvas canvas;
      canvas.SetPixel(2, 2, 1);
      canvas.SetLogicalSize(40, 40);
      EXPECT_EQ(0, canvas.LoadLogoFile(platform_, path_.c_str(), stretch,
                                       OutputChoice::Auto, &control));
      EXPECT_EQ(40, canvas.logical_width());
      EXPECT_EQ(1, canvas.GetPixel(2, 2));
      ASSERT_NE(nullptr, control.reason());
      EXPECT_STREQ(c.reason, control.reason());
    }
  }
}

}  // namespace
}  // namespace brassfinch
