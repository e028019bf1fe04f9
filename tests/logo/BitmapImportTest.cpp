/*
 * Builds small bitmap files in a temporary folder, loads them into a LogoCanvas and compares the
 * whole drawing surface with a formula for the expected picture. The formulas use picture
 * coordinates, so one pattern serves both row orders, the plain copy and, rescaled, the stretched
 * load. Some tests go through a dropped file on a fake window and then look for the .vkt beside
 * the source. Loads that fail must return 0, and the canvas is marked beforehand so that a change
 * would show. The last tests also bound the bytes read and, where the system reports it, the peak
 * memory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/ConvertJob.h"
#include "logo/LogoCanvas.h"
#include "logo/PictureBands.h"
#include "tests/support/BmpFixtures.h"

namespace brassfinch {
namespace {

using Pattern = std::function<bool(int x, int y)>;

// A 24-bit picture, black where `dark` says and white elsewhere.
Bytes BlackAndWhite(int width,
                    int height,
                    const Pattern& dark,
                    bool top_down = false) {
  BmpLayout layout;
  layout.width = width;
  // A negative height is how a BMP declares its rows to run from the top down. The same flag goes
  // to StoredRows, because header and row order have to agree: with only one of them changed, the
  // picture would load upside down.
  layout.height = top_down ? -height : height;
  layout.pixels = StoredRows(width, height, 24, top_down, [&](int x, int y) {
    return dark(x, y) ? 0x000000u : 0xFFFFFFu;
  });
  return MakeBmp(layout);
}

// Equal to 2(x - y) modulo 5, so row 0 runs dark, light, light, dark, light and repeats. The
// period of 5 does not divide 8, so a copy that is off by a byte, a column or a row, or is
// mirrored, gives mismatches. A shift of five columns, or of equally many columns and rows, would
// go unnoticed.
bool Checkered(int x, int y) {
  return (x * 7 + y * 3) % 5 < 2;
}

// GoogleTest builds a new fixture for each test, so the platform's counters and the files in the
// folder do not carry over from one test to the next. Within one test they do: a counter keeps
// adding up over several loads.
class BitmapImportTest : public ::testing::Test {
 protected:
  // Gives back the full path, which the loaders need. Calls with the same name in a loop reuse one
  // file, so each load has to follow its own Write.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_.Path(name);
    WriteFile(path, bytes);
    return path;
  }

  // Every surface pixel matches `expected`; returns how many do not.
  static int Mismatches(const LogoCanvas& canvas, const Pattern& expected) {
    // Covers the full surface, not just the logical size, so `expected` must itself answer false
    // outside the picture. That is how leftovers beyond the picture's edge get counted.
    int wrong = 0;
    for (int y = 0; y < LogoCanvas::kSurfaceHeight; ++y) {
      for (int x = 0; x < LogoCanvas::kSurfaceWidth; ++x)
        wrong += canvas.GetPixel(x, y) != expected(x, y);
    }
    return wrong;
  }

  TempDir dir_;
  TestPlatform platform_;
};

TEST_F(BitmapImportTest, SizeAndKindFollowThePictureAndTheChoice) {
  static const struct {
    // Held as a plain number so that the table can also pass 9, which must leave size and kind
    // alone.
    uint32_t choice;
    int width, height, stretch;
    int logical_width, logical_height;
    LogoKind kind;
  } kCases[] = {
      {0, 100, 60, 0, 84, 48, LogoKind::Startup},
      {0, 73, 10, 0, 84, 48, LogoKind::Startup},  // width decides first
      {0, 73, 10, 1, 84, 48, LogoKind::Startup},
      {0, 60, 20, 1, 72, 28, LogoKind::Logo3210},
      {0, 72, 14, 0, 72, 14, LogoKind::Network},
      {0, 72, 14, 1, 72, 14, LogoKind::Network},
      {1, 84, 48, 1, 72, 14, LogoKind::Network},  // never Group
      {2, 10, 10, 0, 72, 28, LogoKind::Logo3210},
      {3, 20, 10, 0, 84, 48, LogoKind::Startup},
      {3, 300, 200, 1, 84, 48, LogoKind::Startup},
      {9, 20, 10, 1, 50, 40, LogoKind::Group},  // unknown: left as it was
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << "choice " << c.choice << ", " << c.width << "x" << c.height
                 << ", stretch " << c.stretch);
    const std::string path =
        Write("p.bmp", BlackAndWhite(c.width, c.height, Checkered));
    LogoCanvas canvas;
    // 50 x 40 with kind Group is a state that only the unknown choice may leave behind. In the
    // other rows a load that forgot to set size or kind would fail the checks below.
    canvas.SetLogicalSize(50, 40);
    canvas.set_kind(LogoKind::Group);
    ASSERT_EQ(1, canvas.LoadBitmapFile(platform_, path.c_str(), c.stretch,
                                       static_cast<OutputChoice>(c.choice)));
    EXPECT_EQ(c.logical_width, canvas.logical_width());
    EXPECT_EQ(c.logical_height, canvas.logical_height());
    EXPECT_EQ(c.kind, canvas.kind());
  }
}

// The copy fills the surface, not the logical area: a 100 x 60 picture gets a logical size of 84 x
// 48, yet its pixels out to column 99 and row 59 must be there.
TEST_F(BitmapImportTest, CopyIsPixelForPixelFromTheTopLeftCutAtTheSurface) {
  static const struct {
    int width, height;
    OutputChoice choice;
  } kCases[] = {
      {300, 200, OutputChoice::Auto},          // cut at 160 x 80
      {100, 60, OutputChoice::Auto},           // beyond the logical size
      {20, 10, OutputChoice::StartupGraphic},  // background around it
  };
  for (const auto& c : kCases) {
    for (bool top_down : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height
                                      << (top_down ? " top-down" : ""));
      const std::string path =
          Write("p.bmp", BlackAndWhite(c.width, c.height, Checkered, top_down));
      LogoCanvas canvas;
      // A diagonal that touches each column once and each row twice. For the 20 x 10 picture most
      // of it lies outside the picture, so the load has to clear the rest of the surface as well
      // as draw its own part.
      for (int i = 0; i < 160; ++i)
        canvas.SetPixel(i, i % 80, 1);  // drawn over by the load
      ASSERT_EQ(1, canvas.LoadBitmapFile(platform_, path.c_str(), 0, c.choice));
      EXPECT_EQ(0, Mismatches(canvas, [&](int x, int y) {
                  return x < c.width && y < c.height && Checkered(x, y);
                }));
    }
  }
  // Only the logical area reaches the native file.
  const std::string path = Write("p.bmp", BlackAndWhite(300, 200, Checkered));
  LogoCanvas canvas;
  ASSERT_EQ(
      1, canvas.LoadBitmapFile(platform_, path.c_str(), 0, OutputChoice::Auto));
  unsigned char vkt[LogoCanvas::kMaxVktBytes];
  // 84 pixels need 11 bytes a row, the last one half used; 48 such rows and 10 further bytes make
  // 538. A file built from the full 160 x 80 surface would be larger.
  EXPECT_EQ(10u + 48 * 11, canvas.BuildVktBytes(kSaveStartup, vkt));
}

TEST_F(BitmapImportTest, OneBitPicturesCopyAsTheirTwoColours) {
  // One-bit pictures are copied a byte at a time, each palette colour black
  // or background as a whole: every width about a byte boundary and the
  // surface's edge, both row orders, either colour dark, both, neither, and
  // a palette of one entry, whose missing second colour is black.
  static const struct {
    const char* name;
    std::vector<uint32_t> palette;
    bool dark0, dark1;
  } kPalettes[] = {
      {"white, black", {0xFFFFFF, 0x000000}, false, true},
      {"black, white", {0x000000, 0xFFFFFF}, true, false},
      {"red, blue", {0xFF0000, 0x0000FF}, true, true},
      {"green, grey 77", {0x00FF00, 0x4D4D4D}, false, false},
      {"grey 77 alone", {0x4D4D4D}, false, true},
  };
  // One pixel, either side of one byte, the startup width, either side of the surface's 160
  // columns, and far beyond it.
  static const int kWidths[] = {1, 7, 8, 9, 84, 159, 161, 300};
  for (const auto& palette : kPalettes) {
    for (int width : kWidths) {
      for (bool top_down : {false, true}) {
        SCOPED_TRACE(testing::Message() << palette.name << ", " << width
                                        << (top_down ? " top-down" : ""));
        // Odd widths get 90 rows, more than the surface's 80, so the bottom is cut too; even
        // widths get 5, which leaves background below.
        const int height = width % 2 ? 90 : 5;
        BmpLayout layout;
        layout.width = width;
        layout.height = top_down ? -height : height;
        layout.bits = 1;
        // States the real number of entries, so the one-colour palette is declared as having one
        // and pixels of value 1 point past its end.
        layout.colours_used = static_cast<uint32_t>(palette.palette.size());
        layout.palette = PaletteBytes(palette.palette);
        layout.pixels = StoredRows(width, height, 1, top_down, Checkered);
        const std::string path = Write("p.bmp", MakeBmp(layout));
        LogoCanvas canvas;
        for (int i = 0; i < 160; ++i)
          canvas.SetPixel(i, i % 80, 1);  // drawn over by the load
        ASSERT_EQ(1, canvas.LoadBitmapFile(platform_, path.c_str(), 0,
                                           OutputChoice::Auto));
        EXPECT_EQ(0, Mismatches(canvas, [&](int x, int y) {
                    // A checkered pixel is stored as bit 1 and takes the second colour, any other
                    // takes the first. With "grey 77 alone" bit 0 is therefore background and bit
                    // 1 black.
                    return x < width && y < height &&
                           (Checkered(x, y) ? palette.dark1 : palette.dark0);
                  }));
      }
    }
  }
}

// The edges in these pictures fall exactly between output pixels, so no output pixel mixes black
// and white: column 30 of 60 lands on 36 of 72, row 24 of 48 on 7 of 14, and blocks of the 3 x 2
// board become 28 x 24.
TEST_F(BitmapImportTest, StretchScalesBothWaysWithoutKeepingTheAspect) {
  static const struct {
    int width, height;
    OutputChoice choice;
    Pattern picture;
    Pattern logo;  // within the logical size
  } kCases[] = {
      // Enlarged to 72 x 28: the left half stays the left half.
      {60, 20, OutputChoice::Auto, [](int x, int) { return x < 30; },
       [](int x, int) { return x < 36; }},
      // Shrunk to 72 x 14: the top half stays the top half.
      {84, 48, OutputChoice::GroupGraphic, [](int, int y) { return y < 24; },
       [](int, int y) { return y < 7; }},
      // A 3 x 2 checkerboard of blocks onto 84 x 48.
      {3, 2, OutputChoice::StartupGraphic,
       [](int x, int y) { return (x + y) % 2 == 0; },
       [](int x, int y) { return (x / 28 + y / 24) % 2 == 0; }},
  };
  for (const auto& c : kCases) {
    for (bool top_down : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height
                                      << (top_down ? " top-down" : ""));
      const std::string path =
          Write("p.bmp", BlackAndWhite(c.width, c.height, c.picture, top_down));
      LogoCanvas canvas;
      ASSERT_EQ(1, canvas.LoadBitmapFile(platform_, path.c_str(), 1, c.choice));
      // Taken from the canvas, so this test does not check the size itself;
      // SizeAndKindFollowThePictureAndTheChoice does that.
      const int w = canvas.logical_width(), h = canvas.logical_height();
      EXPECT_EQ(0, Mismatches(canvas, [&](int x, int y) {
                  return x < w && y < h && c.logo(x, y);
                }));
    }
  }
}

// 72 x 14 is already the size Auto picks for such a picture, so stretching is one to one and must
// agree with the copy byte for byte, not just in visible pixels.
TEST_F(BitmapImportTest, SameSizeIsIdenticalWithStretchOnOrOff) {
  const std::string path = Write("p.bmp", BlackAndWhite(72, 14, Checkered));
  LogoCanvas copied, stretched;
  ASSERT_EQ(
      1, copied.LoadBitmapFile(platform_, path.c_str(), 0, OutputChoice::Auto));
  ASSERT_EQ(1, stretched.LoadBitmapFile(platform_, path.c_str(), 1,
                                        OutputChoice::Auto));
  EXPECT_EQ(0, std::memcmp(copied.Surface(), stretched.Surface(),
                           LogoCanvas::kSurfaceBytes));
  EXPECT_EQ(0, Mismatches(copied, [](int x, int y) {
              return x < 72 && y < 14 && Checkered(x, y);
            }));
}

// The level of a colour is red + 2 x green + blue, and below 306 it turns black. That is the
// midpoint between black and the background 66CC66, whose level is 102 + 408 + 102 = 612. Grey 76
// gives 304 and is black, grey 77 gives 308 and is not; a tie at 306 goes to the background.
TEST_F(BitmapImportTest, EachColourBecomesTheNearerOfTheTwo) {
  static const struct {
    const char* name;
    uint32_t rgb;
    bool on;
  } kCases[] = {
      {"white", 0xFFFFFF, false},
      {"pure green", 0x00FF00, false},
      {"mid grey", 0x808080, false},
      {"black", 0x000000, true},
      {"pure red", 0xFF0000, true},
      {"pure blue", 0x0000FF, true},
      {"dark green", 0x008000, true},
      {"grey 76", 0x4C4C4C, true},
      {"grey 77", 0x4D4D4D, false},
      {"exactly between: 102 + 2 x 51 + 102", 0x663366, false},
      {"just below it", 0x653366, true},
      {"the background itself", 0x66CC66, false},
  };
  for (int stretch : {0, 1}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(testing::Message() << c.name << ", stretch " << stretch);
      BmpLayout layout;
      layout.width = 2;
      layout.height = 2;
      layout.pixels =
          StoredRows(2, 2, 24, false, [&](int, int) { return c.rgb; });
      const std::string path = Write("c.bmp", MakeBmp(layout));
      LogoCanvas canvas;
      ASSERT_EQ(1, canvas.LoadBitmapFile(platform_, path.c_str(), stretch,
                                         OutputChoice::Auto));
      // Under Auto a 2 x 2 picture stretches to 72 x 14. All its pixels are alike, so averaging
      // cannot move the colour across the threshold.
      const int w = stretch ? 72 : 2, h = stretch ? 14 : 2;
      EXPECT_EQ(0, Mismatches(canvas, [&](int x, int y) {
                  return x < w && y < h && c.on;
                }));
    }
  }
}

// With red 211 the average level is (400 + 211) / 2 = 305.5, which must still count as black.
// Rounding the average to a whole number before comparing could lift it to 306 and turn it into
// background.
TEST_F(BitmapImportTest, StretchedAverageExactlyOnTheThresholdIsBackground) {
  // Two columns onto one: grey 100 (level 400) and a red of 212 average
  // exactly 306; a red of 211 averages just below.
  for (const auto& c : {std::pair{212u, false}, {211u, true}}) {
    const unsigned red = c.first;
    const bool on = c.second;
    SCOPED_TRACE(red);
    BmpLayout layout;
    // Twice the output width at the output height, so each output pixel averages exactly one even
    // and one odd column of a single row.
    layout.width = 144;
    layout.height = 14;
    layout.pixels = StoredRows(144, 14, 24, false, [&](int x, int) {
      return x % 2 ? red << 16 : 0x646464u;
    });
    const std::string path = Write("t.bmp", MakeBmp(layout));
    LogoCanvas canvas;
    ASSERT_EQ(1, canvas.LoadBitmapFile(platform_, path.c_str(), 1,
                                       OutputChoice::GroupGraphic));
    EXPECT_EQ(0, Mismatches(canvas, [&](int x, int y) {
                return x < 72 && y < 14 && on;
              }));
  }
}

TEST_F(BitmapImportTest, I61IsCopiedUnderAutoWhateverTheWindowShows) {
  // 50 x 10, all black: under "Startup graphic" with stretching it would
  // fill 84 x 48; read as the load table says it stays a 50 x 10 corner of
  // a 72 x 14 network logo.
  const std::string path =
      Write("logo.i61", BlackAndWhite(50, 10, [](int, int) { return true; }));
  // Both settings are chosen to give a different result from the expected one, so the test fails
  // if the drop handler passes them on for this extension.
  FakeWindow window(platform_);
  window.Choose(kIdStartupGraphic);
  window.checked[kIdStretchToFit] = 1;
  DispatchDroppedFile(window, path.c_str());

  LogoCanvas written;
  // The result is read back from the file, since the canvas used for the drop is not at hand here.
  // It lies beside the source under the same name with the extension .vkt.
  ASSERT_EQ(1, written.ReadVktFile(platform_, dir_.Path("logo.vkt").c_str()));
  EXPECT_EQ(LogoKind::Network, written.kind());
  EXPECT_EQ(72, written.logical_width());
  EXPECT_EQ(14, written.logical_height());
  EXPECT_EQ(0,
            Mismatches(written, [](int x, int y) { return x < 50 && y < 10; }));
}

// Unlike the failing .bmp and .jpg loads below, a failed .i61 load does change the canvas: the
// size becomes 72 x 14 although the load returns 0. The startup choice and the stretch flag must
// not turn it into 84 x 48.
TEST_F(BitmapImportTest, I61ThatDoesNotDecodeKeeps72By14) {
  const std::string path = Write("logo.i61", Bytes(200, 0x42));
  LogoCanvas canvas;
  EXPECT_EQ(0, canvas.LoadLogoFile(platform_, path.c_str(), 1,
                                   OutputChoice::StartupGraphic));
  EXPECT_EQ(72, canvas.logical_width());
  EXPECT_EQ(14, canvas.logical_height());
  // Dropped, it writes nothing.
  FakeWindow window(platform_);
  window.Choose(kIdStartupGraphic);
  DispatchDroppedFile(window, path.c_str());
  EXPECT_FALSE(FileExists(dir_.Path("logo.vkt")));
}

TEST_F(BitmapImportTest, ADamagedJpegLeavesTheCanvasAsItWas) {
  const std::string path =
      Write("photo.jpg", HexBytes("FF D8 FF E0 00 10 4A 46 49 46 00 01"));
  LogoCanvas canvas;
  // One pixel, a size and a kind that the requested startup graphic would all replace, so any
  // partial effect of the failed load shows up.
  canvas.SetPixel(5, 5, 1);
  canvas.SetLogicalSize(72, 28);
  canvas.set_kind(LogoKind::Logo3210);
  EXPECT_EQ(0, canvas.LoadLogoFile(platform_, path.c_str(), 1,
                                   OutputChoice::StartupGraphic));
  EXPECT_EQ(0, platform_.beeps);
  EXPECT_EQ(72, canvas.logical_width());
  EXPECT_EQ(28, canvas.logical_height());
  EXPECT_EQ(LogoKind::Logo3210, canvas.kind());
  EXPECT_EQ(0,
            Mismatches(canvas, [](int x, int y) { return x == 5 && y == 5; }));

  // Dropped, it beeps again and writes nothing.
  FakeWindow window(platform_);
  DispatchDroppedFile(window, path.c_str());
  EXPECT_EQ(0, platform_.beeps);
  EXPECT_FALSE(FileExists(dir_.Path("photo.vkt")));
}

// Each file fails at a different stage: opening, recognising the header, decoding the rows,
// checking the size against the data, and the compression type. Both the copy and the stretch path
// have to leave the canvas alone.
TEST_F(BitmapImportTest, FilesThatFailLeaveTheCanvasUntouched) {
  BmpLayout cut;
  cut.width = 4;
  cut.height = 3;
  cut.bits = 8;
  cut.compression = 1;
  cut.palette = PaletteBytes({0, 0xFFFFFF});
  // Decoding succeeds for two of the three rows before the data ends, so rows already decoded must
  // not show on the canvas after the failure.
  cut.pixels = HexBytes("04 01 00 00 04 00");  // a row and a run, then cut
  BmpLayout huge;
  huge.width = 30000;
  huge.height = 30000;
  huge.pixels.assign(300, 0);
  BmpLayout png;
  png.header_size = 124;
  png.width = 2;
  png.height = 2;
  png.bits = 0;
  png.compression = 5;
  png.pixels = HexBytes("89 50 4E 47 0D 0A 1A 0A");
  static const char* const kNames[] = {"missing", "text", "coded rows cut",
                                       "30000 x 30000", "embedded PNG"};
  const Bytes files[] = {
      {}, Bytes(100, 'x'), MakeBmp(cut), MakeBmp(huge), MakeBmp(png)};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(kNames[i]);
    const std::string path = dir_.Path("f.bmp");
    // Clears away the file of the previous round; for the first case nothing is written
    // afterwards, which makes it the missing file.
    std::remove(path.c_str());
    if (i > 0)
      WriteFile(path, files[i]);
    for (int stretch : {0, 1}) {
      LogoCanvas canvas;
      canvas.SetPixel(3, 4, 1);
      canvas.SetLogicalSize(72, 14);
      // Auto pairs 72 x 14 with Network, so this kind would be lost if a failing load had already
      // settled the output size.
      canvas.set_kind(LogoKind::Logo3210);
      EXPECT_EQ(0, canvas.LoadBitmapFile(platform_, path.c_str(), stretch,
                                         OutputChoice::Auto));
      EXPECT_EQ(72, canvas.logical_width());
      EXPECT_EQ(14, canvas.logical_height());
      EXPECT_EQ(LogoKind::Logo3210, canvas.kind());
      EXPECT_EQ(
          0, Mismatches(canvas, [](int x, int y) { return x == 3 && y == 4; }));
    }
  }
}

// Peak and current memory of this process, in kB, where the system tells.
struct Memory {
  // Stays -1 when the system does not report it; the memory checks run only if the value is above
  // 0.
  long peak = -1;
  long resident = -1;
};

// Matches each label at the start of its line and reads the number after its six characters; atol
// skips the blanks and stops before the unit. Without the status file the loop never runs and both
// fields keep -1.
Memory ReadMemory() {
  Memory memory;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0)
      memory.peak = std::atol(line.c_str() + 6);
    if (line.rfind("VmRSS:", 0) == 0)
      memory.resident = std::atol(line.c_str() + 6);
  }
  return memory;
}

// Sets the peak back to what is in use now; false where that cannot be
// done.
bool ResetPeakMemory() {
  // On Linux, writing 5 here resets the peak resident size to the current one. The flush forces
  // the write to happen before the stream's state is tested, otherwise a refusal would go unseen.
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear.good();
}

TEST_F(BitmapImportTest, HugeDeclaredPictureInAShortFileIsRefusedAtOnce) {
  BmpLayout layout;
  layout.width = 30000;
  layout.height = 30000;
  // A single row would need 90,000 bytes, so 300 bytes cannot hold the declared picture.
  layout.pixels.assign(300, 0x55);
  const std::string path = Write("huge.bmp", MakeBmp(layout));
  // The reset comes before the reading: otherwise the peak could stem from an earlier, larger
  // test. If it fails, the memory check is skipped and the other checks still count.
  const bool measured = ResetPeakMemory();
  const Memory before = ReadMemory();
  LogoCanvas canvas;
  EXPECT_EQ(
      0, canvas.LoadBitmapFile(platform_, path.c_str(), 1, OutputChoice::Auto));
  // Refused on its headers: nothing past them was read or sought.
  EXPECT_LE(platform_.bytes_read, kBmpHeadBytes);
  EXPECT_EQ(0, platform_.seeks);
  if (measured && before.peak > 0) {
    // 2.7 GB declared; nothing like a row of it is ever allocated.
    EXPECT_LT(ReadMemory().peak - before.resident, 1024);
  }
}

TEST_F(BitmapImportTest, LargePictureConvertsInLittleMemory) {
  // 4000 x 3000 at 24 bits, 36 MB: black on the left 2000 columns, white
  // on the right, written a row at a time.
  constexpr int kWidth = 4000, kHeight = 3000;
  BmpLayout layout;
  layout.width = kWidth;
  layout.height = kHeight;
  // No pixels are set in the layout, so the rows can be streamed out after it. Building all 36 MB
  // in memory could leave the process larger before the load and hide what the load itself uses.
  const Bytes head = MakeBmp(layout);  // the headers alone
  const std::string path = dir_.Path("large.bmp");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head.data()),
              static_cast<std::streamsize>(head.size()));
    // 12,000 bytes is a multiple of four, so the rows need no padding. They are all alike, which
    // makes their order irrelevant.
    std::vector<char> row(kWidth * 3, 0);
    std::fill(row.begin() + kWidth / 2 * 3, row.end(), static_cast<char>(255));
    for (int y = 0; y < kHeight; ++y)
      out.write(row.data(), static_cast<std::streamsize>(row.size()));
    ASSERT_TRUE(out.good());
  }

  const bool measured = ResetPeakMemory();
  const Memory before = ReadMemory();
  LogoCanvas stretched;
  ASSERT_EQ(1, stretched.LoadBitmapFile(platform_, path.c_str(), 1,
                                        OutputChoice::Auto));
  // Read straight after the load, before anything else can raise the peak.
  const Memory after = ReadMemory();
  EXPECT_EQ(LogoKind::Startup, stretched.kind());
  // Column 2000 of 4000 lands exactly on 42 of 84, so the edge stays sharp.
  EXPECT_EQ(
      0, Mismatches(stretched, [](int x, int y) { return x < 42 && y < 48; }));
#ifdef __linux__
  if (measured && before.peak > 0 && after.peak > 0) {
    // The picture is 36 MB; a few rows and the block being read are held,
    // and up to a megabyte more by each further thread bands are read on.
    const long threads = StretchThreads(36000000, platform_.UsableProcessors());
    EXPECT_LT(after.peak - before.resident, (4 + (threads - 1)) * 1024)
        << "peak " << after.peak << " kB, before " << before.resident << " kB, "
        << threads << " threads";
  }
#else
  (void)measured;
  (void)before;
  (void)after;
#endif

  // Without stretching only the corner that reaches the surface is read.
  platform_.bytes_read = 0;
  LogoCanvas copied;
  ASSERT_EQ(
      1, copied.LoadBitmapFile(platform_, path.c_str(), 0, OutputChoice::Auto));
  // At most 80 rows of 160 pixels at 3 bytes, 38,400 bytes, on top of the headers; the rest of
  // each 12,000-byte row must be skipped. The count was set to zero above because the stretched
  // load had added to it.
  EXPECT_LE(platform_.bytes_read, kBmpHeadBytes + 80 * 160 * 3);
  // The surface's 160 columns all lie in the black left half, so every pixel is set, including
  // those beyond the logical size.
  EXPECT_EQ(0, Mismatches(copied, [](int, int) { return true; }));
}

}  // namespace
}  // namespace brassfinch
