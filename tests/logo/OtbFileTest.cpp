#include <gtest/gtest.h>

#include <string>

#include "logo/LogoCanvas.h"
#include "tests/support/CanvasState.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

// Row bytes with no symmetry; every bit of every byte is set by the
// pattern, those beyond the width too.
unsigned char RowByte(int row, int index) {
  return static_cast<unsigned char>(row * 37 + index * 11 + 0x5B);
}

// An OTA bitmap: the info field, width, height, depth 1, and `rows` rows of
// RowBytes(width) bytes.
Bytes MakeOtb(const Bytes& info, int width, int height, int rows) {
  Bytes file = info;
  file.push_back(static_cast<unsigned char>(width));
  file.push_back(static_cast<unsigned char>(height));
  file.push_back(1);  // depth
  const int row_bytes = LogoCanvas::RowBytes(width);
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < row_bytes; ++i)
      file.push_back(RowByte(r, i));
  return file;
}

constexpr OutputChoice kAuto = OutputChoice::Auto;
constexpr OutputChoice kGroup = OutputChoice::GroupGraphic;
constexpr OutputChoice k3210 = OutputChoice::Logo3210;
constexpr OutputChoice kStartup = OutputChoice::StartupGraphic;

TEST(OtbFileTest, LoadsUnderEachChoice) {
  TempDir dir;
  TestPlatform platform;
  static const struct {
    const char* name;
    Bytes info;
    int width, height, rows;  // as in the file
    OutputChoice choice;
    int logical_width, logical_height;
    LogoKind kind;
  } kCases[] = {
      // clang-format off
      {"72x14 auto",       {0x00}, 72, 14, 14, kAuto,    72, 14, LogoKind::Network},
      {"84x48 auto",       {0x00}, 84, 48, 48, kAuto,    84, 48, LogoKind::Startup},
      {"two-byte info",    {0x80, 0x00}, 72, 14, 14, kAuto, 72, 14, LogoKind::Network},
      {"long info",        {0xFF, 0x81, 0x80, 0x7F}, 72, 15, 15, kAuto,
                                                       72, 28, LogoKind::Logo3210},
      // Only 48 of 60 rows are read, and the 48 decide the size.
      {"height 60",        {0x00}, 72, 60, 48, kAuto,    72, 28, LogoKind::Logo3210},
      {"70 wide",          {0x00}, 70, 14, 14, kAuto,    72, 14, LogoKind::Network},
      {"small as startup", {0x00}, 72, 14, 14, kStartup, 84, 48, LogoKind::Startup},
      {"startup as group", {0x00}, 84, 48, 48, kGroup,   72, 14, LogoKind::Network},
      {"as 3210",          {0x00}, 10,  2,  2, k3210,    72, 28, LogoKind::Logo3210},
      {"surface wide",     {0x00}, 160, 48, 48, kAuto,   84, 48, LogoKind::Startup},
      // clang-format on
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(std::string(c.name) + ".otb");
    WriteFile(path, MakeOtb(c.info, c.width, c.height, c.rows));
    // "Stretch to fit" changes nothing.
    for (int stretch : {0, 1}) {
      SCOPED_TRACE(stretch);
      LogoCanvas canvas;
      canvas.set_kind(LogoKind::Group);
      ASSERT_EQ(1,
                canvas.LoadOtbFile(platform, path.c_str(), stretch, c.choice));
      EXPECT_EQ(c.logical_width, canvas.logical_width());
      EXPECT_EQ(c.logical_height, canvas.logical_height());
      EXPECT_EQ(c.kind, canvas.kind());
      // Whole rows are copied as they stand, never scaled; the rest of a
      // new canvas stays background.
      const int row_bytes = LogoCanvas::RowBytes(c.width);
      for (int y = 0; y < LogoCanvas::kSurfaceHeight; ++y)
        for (int i = 0; i < LogoCanvas::kRowStride; ++i)
          ASSERT_EQ(y < c.rows && i < row_bytes ? RowByte(y, i) : 0,
                    canvas.SurfaceRow(y)[i])
              << y << "," << i;
    }
  }
}

TEST(OtbFileTest, ReadOtbBitmapDrawsOverWhatWasThere) {
  LogoCanvas canvas;
  for (int y = 0; y < LogoCanvas::kSurfaceHeight; ++y)
    for (int x = 0; x < LogoCanvas::kSurfaceWidth; ++x)
      canvas.SetPixel(x, y, 1);
  canvas.set_kind(LogoKind::Logo3210);
  const Bytes file = MakeOtb({0x00}, 9, 60, 48);
  ASSERT_EQ(1, canvas.ReadOtbBitmap(file.data(), file.size()));
  // The picture's own size, at most 48 rows; the kind is not the reader's.
  EXPECT_EQ(9, canvas.logical_width());
  EXPECT_EQ(48, canvas.logical_height());
  EXPECT_EQ(LogoKind::Logo3210, canvas.kind());
  for (int y = 0; y < LogoCanvas::kSurfaceHeight; ++y)
    for (int i = 0; i < LogoCanvas::kRowStride; ++i)
      ASSERT_EQ(y < 48 && i < 2 ? RowByte(y, i) : 0xFF, canvas.SurfaceRow(y)[i])
          << y << "," << i;
}

TEST(OtbFileTest, RefusedBitmapsLeaveTheCanvasAndTheChoiceAlone) {
  TempDir dir;
  TestPlatform platform;
  // 160 x 48 with an info field of 66 bytes ends at byte 1,029, one past
  // what is read.
  Bytes long_info(65, 0x80);
  long_info.push_back(0x00);
  Bytes past_head = MakeOtb(long_info, 160, 48, 48);
  ASSERT_EQ(1029u, past_head.size());
  Bytes fits_head = past_head;
  fits_head.erase(fits_head.begin());

  const Bytes rows_short = MakeOtb({0x00}, 72, 14, 14);
  static const struct {
    const char* name;
    Bytes file;
  } kCases[] = {
      {"empty", {}},
      {"info never ends", {0x80, 0x80, 0xFF}},
      {"no width", {0x80, 0x00}},
      {"no height", {0x00, 72}},
      {"no depth", {0x00, 72, 14}},
      {"no rows", {0x00, 72, 14, 1}},
      {"last row one byte short",
       Bytes(rows_short.begin(), rows_short.end() - 1)},
      {"height 60 with 47 rows", MakeOtb({0x00}, 72, 60, 47)},
      {"width 161", MakeOtb({0x00}, 161, 2, 2)},
      {"width 255", MakeOtb({0x00}, 255, 1, 1)},
      {"rows past byte 1,027", past_head},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path("refused.otb");
    WriteFile(path, c.file);
    LogoCanvas canvas;
    canvas.SetPixel(3, 3, 1);
    canvas.SetLogicalSize(33, 22);
    canvas.set_kind(LogoKind::Group);
    const CanvasState before = StateOf(canvas);
    EXPECT_EQ(0, canvas.ReadOtbBitmap(c.file.data(), c.file.size()));
    EXPECT_EQ(0, canvas.LoadOtbFile(platform, path.c_str(), 0,
                                    OutputChoice::StartupGraphic));
    EXPECT_TRUE(before == StateOf(canvas));
  }

  LogoCanvas canvas;
  EXPECT_EQ(0, canvas.LoadOtbFile(platform, dir.Path("missing.otb").c_str(), 0,
                                  OutputChoice::StartupGraphic));
  EXPECT_EQ(84, canvas.logical_width());
  EXPECT_EQ(LogoKind::Network, canvas.kind());
  // One byte less of info and the same picture ends at byte 1,027.
  EXPECT_EQ(1, canvas.ReadOtbBitmap(fits_head.data(), fits_head.size()));
  EXPECT_EQ(160, canvas.logical_width());
}

}  // namespace
}  // namespace brassfinch
