#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "logo/LogoCanvas.h"
#include "tests/support/CanvasState.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

// A picture with no symmetry to hide a swapped axis or an off-by-one.
bool PatternOn(int x, int y) {
  return (x * 5 + y * 3) % 7 < 3 || x == y;
}

std::string PatternCharacters(int width, int height) {
  std::string characters;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      characters += PatternOn(x, y) ? '1' : '0';
  return characters;
}

enum Format { kNol, kNgg };

// A pixel-text file: header, `characters`, then `fill` up to `size` bytes.
// The fields that must not matter hold stray values.
Bytes MakePixelText(Format format,
                    int width,
                    int height,
                    const std::string& characters,
                    size_t size,
                    char fill = '1') {
  const unsigned char w = static_cast<unsigned char>(width);
  const unsigned char h = static_cast<unsigned char>(height);
  Bytes file;
  // clang-format off
  if (format == kNol) {
    file = {'N', 'O', 'L', 0,                     // signature
            1, 0,                                 // must be 1, 0
            0xFF, 0x12,                           // network code, first field
            0xAB, 0xCD,                           // network code, second field
            w, 0xAA,                              // width, first byte
            h, 0xBB,                              // height, first byte
            0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};  // not read
    EXPECT_EQ(20u, file.size());
  } else {
    file = {'N', 'G', 'G', 0,                     // signature
            1, 0,                                 // must be 1, 0
            w, 0xAA,                              // width, first byte
            h, 0xBB,                              // height, first byte
            0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};  // not read
    EXPECT_EQ(16u, file.size());
  }
  // clang-format on
  file.insert(file.end(), characters.begin(), characters.end());
  if (file.size() < size)
    file.resize(size, static_cast<unsigned char>(fill));
  file.resize(size);
  return file;
}

// A 72 x 14 logo fills a ".nol" file to 1,028 bytes and a ".ngg" file to
// 1,024.
Bytes Logo72x14(Format format) {
  return MakePixelText(format, 72, 14, PatternCharacters(72, 14),
                       format == kNol ? 1028 : 1024);
}

TEST(PixelTextLogoTest, LoadsBothFormatsOverAnyPicture) {
  static const struct {
    Format format;
    LogoKind kind;
  } kCases[] = {{kNol, LogoKind::Network}, {kNgg, LogoKind::Group}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.format == kNol ? "nol" : "ngg");
    Bytes file = Logo72x14(c.format);
    LogoCanvas canvas;
    Scribble(&canvas);
    LogoCanvas before;
    Scribble(&before);
    ASSERT_EQ(1, canvas.ReadPixelTextBytes(file.data(), file.size()));
    EXPECT_EQ(72, canvas.logical_width());
    EXPECT_EQ(14, canvas.logical_height());
    EXPECT_EQ(c.kind, canvas.kind());
    // Every pixel of the area is written, off pixels too; the rest of the
    // surface is not cleared.
    for (int y = 0; y < LogoCanvas::kSurfaceHeight; ++y) {
      for (int x = 0; x < LogoCanvas::kSurfaceWidth; ++x) {
        int expected =
            x < 72 && y < 14 ? PatternOn(x, y) : before.GetPixel(x, y);
        ASSERT_EQ(expected, canvas.GetPixel(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(PixelTextLogoTest, OnlyTheDigitOneIsOn) {
  // Line ends are pixel characters like any other: each is off and shifts
  // the pixels after it.
  const std::string characters = "10 1\n1Q1";
  Bytes file = MakePixelText(kNgg, 4, 2, characters, 1024);
  LogoCanvas canvas;
  ASSERT_EQ(1, canvas.ReadPixelTextBytes(file.data(), file.size()));
  static const int kExpected[2][5] = {{1, 0, 0, 1, 0}, {0, 1, 0, 1, 0}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(y < 2 ? kExpected[y][x] : 0, canvas.GetPixel(x, y))
          << x << "," << y;
}

TEST(PixelTextLogoTest, EveryByteValueAndRowEndOverAnyPicture) {
  // Pixels are taken eight at a time where a whole surface byte is covered
  // and one at a time in the byte a row ends in, whose bits beyond the logo
  // keep what they held. Every byte value stands at every place of a group
  // of eight, beside "1"s, so that no other byte can pass for one.
  static const int kWidths[] = {1, 7, 8, 9, 13, 16, 20, 159, 160};
  for (int width : kWidths) {
    SCOPED_TRACE(width);
    const int height = std::min(80, 1008 / width);
    std::string characters;
    for (int i = 0; i < width * height; ++i)
      characters += i % 3 == 1 ? '1' : static_cast<char>(i * 7 / 3 % 256);
    Bytes file = MakePixelText(kNgg, width, height, characters, 1028);
    LogoCanvas canvas;
    Scribble(&canvas);
    LogoCanvas before;
    Scribble(&before);
    ASSERT_EQ(1, canvas.ReadPixelTextBytes(file.data(), file.size()));
    for (int y = 0; y < LogoCanvas::kSurfaceHeight; ++y) {
      for (int x = 0; x < LogoCanvas::kSurfaceWidth; ++x) {
        const int expected =
            x < width && y < height
                ? characters[static_cast<size_t>(y * width + x)] == '1'
                : before.GetPixel(x, y);
        ASSERT_EQ(expected, canvas.GetPixel(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(PixelTextLogoTest, SignatureDecidesTheKind) {
  static const struct {
    const char* name;
    unsigned char byte1;
    unsigned char byte2;
    LogoKind kind;
  } kCases[] = {
      {"NOL", 'O', 'L', LogoKind::Network},
      {"NGG", 'G', 'G', LogoKind::Group},
      {"NXG", 'X', 'G', LogoKind::Group},  // byte 1 is free
      {"N?G", 0xFF, 'G', LogoKind::Group},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The header layout follows the signature too.
    Bytes file = Logo72x14(c.byte2 == 'L' ? kNol : kNgg);
    file[1] = c.byte1;
    file[2] = c.byte2;
    LogoCanvas canvas;
    ASSERT_EQ(1, canvas.ReadPixelTextBytes(file.data(), file.size()));
    EXPECT_EQ(c.kind, canvas.kind());
    EXPECT_EQ(72, canvas.logical_width());
  }
}

TEST(PixelTextLogoTest, SizesWithinTheBytesAndTheSurface) {
  static const struct {
    Format format;
    int width, height;
  } kCases[] = {
      {kNol, 160, 6},  // 960 pixels: the widest logo there is
      {kNgg, 12, 80},  // 960 pixels: the tallest
      {kNol, 72, 14},  // 1,008 pixels, the last at byte 1,027
      {kNgg, 92, 11},  // 1,012 pixels, the last at byte 1,027
      {kNol, 0, 80},   // nothing drawn, the size still taken
      {kNgg, 160, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    Bytes file = MakePixelText(c.format, c.width, c.height,
                               PatternCharacters(c.width, c.height), 1028);
    LogoCanvas canvas;
    canvas.set_kind(LogoKind::Startup);
    ASSERT_EQ(1, canvas.ReadPixelTextBytes(file.data(), file.size()));
    EXPECT_EQ(c.width, canvas.logical_width());
    EXPECT_EQ(c.height, canvas.logical_height());
    EXPECT_EQ(c.format == kNol ? LogoKind::Network : LogoKind::Group,
              canvas.kind());
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(PatternOn(x, y), canvas.GetPixel(x, y)) << x << "," << y;
  }
}

TEST(PixelTextLogoTest, RefusedFilesLeaveTheCanvasAlone) {
  // Offsets of the sizes.
  constexpr size_t kNolWidth = 10, kNolHeight = 12;
  constexpr size_t kNggWidth = 6, kNggHeight = 8;
  static const struct {
    const char* name;
    Format format;
    std::vector<std::pair<size_t, unsigned char>> changes;  // offset, byte
    size_t size;  // the bytes handed over
  } kCases[] = {
      {"1,023 bytes", kNol, {}, 1023},
      {"ngg of 1,023 bytes", kNgg, {}, 1023},
      {"lower-case signature", kNol, {{0, 'n'}}, 1028},
      {"nol signature with another byte 1", kNol, {{1, 'X'}}, 1028},
      {"signature without zero", kNol, {{3, ' '}}, 1028},
      {"ngg signature without zero", kNgg, {{3, '0'}}, 1028},
      {"neither signature", kNgg, {{2, 'H'}}, 1028},
      {"byte 4 is 0", kNol, {{4, 0}}, 1028},
      {"byte 4 is 2", kNgg, {{4, 2}}, 1028},
      {"byte 5 is 1", kNol, {{5, 1}}, 1028},
      // Larger than the surface, though the pixels were read.
      {"width 161", kNol, {{kNolWidth, 161}, {kNolHeight, 1}}, 1028},
      {"height 81", kNol, {{kNolWidth, 12}, {kNolHeight, 81}}, 1028},
      {"ngg width 255", kNgg, {{kNggWidth, 255}, {kNggHeight, 3}}, 1028},
      {"ngg height 81", kNgg, {{kNggWidth, 1}, {kNggHeight, 81}}, 1028},
      // More pixels than were read: 72 x 15 needs 1,080.
      {"nol 72 x 15", kNol, {{kNolHeight, 15}}, 1028},
      {"ngg 72 x 15", kNgg, {{kNggHeight, 15}}, 1028},
      // 72 x 14 fits a ".ngg" in 1,024 bytes but a ".nol" needs 1,028.
      {"nol 72 x 14 in 1,027 bytes", kNol, {}, 1027},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes file = Logo72x14(c.format);
    file.resize(1100, '1');
    for (auto [offset, value] : c.changes)
      file[offset] = value;
    LogoCanvas canvas;
    Scribble(&canvas);
    const CanvasState before = StateOf(canvas);
    EXPECT_EQ(0, canvas.ReadPixelTextBytes(file.data(), c.size));
    EXPECT_TRUE(before == StateOf(canvas));
  }
}

TEST(PixelTextLogoTest, ReadsOnlyTheHeadOfAFile) {
  TempDir dir;
  TestPlatform platform;
  // 72 x 15 would fit the whole file, but its last pixels lie past byte
  // 1,027, which is never read.
  Bytes tall = MakePixelText(kNol, 72, 15, PatternCharacters(72, 15), 1100);
  WriteFile(dir.Path("tall.nol"), tall);
  // The same file cut to 1,028 bytes plus anything after it loads as
  // those 1,028 bytes.
  Bytes logo = Logo72x14(kNol);
  Bytes longer = logo;
  longer.resize(4000, '1');
  WriteFile(dir.Path("long.nol"), longer);
  // An 8 x 8 logo in a file of 84 bytes is too short to be a logo.
  WriteFile(dir.Path("small.nol"),
            MakePixelText(kNol, 8, 8, PatternCharacters(8, 8), 84));

  LogoCanvas canvas;
  Scribble(&canvas);
  const CanvasState before = StateOf(canvas);
  EXPECT_EQ(0,
            canvas.LoadPixelTextLogo(platform, dir.Path("tall.nol").c_str()));
  EXPECT_EQ(0, canvas.ReadPixelTextBytes(tall.data(), tall.size()));
  EXPECT_EQ(0,
            canvas.LoadPixelTextLogo(platform, dir.Path("small.nol").c_str()));
  EXPECT_EQ(
      0, canvas.LoadPixelTextLogo(platform, dir.Path("missing.nol").c_str()));
  EXPECT_TRUE(before == StateOf(canvas));

  ASSERT_EQ(1,
            canvas.LoadPixelTextLogo(platform, dir.Path("long.nol").c_str()));
  LogoCanvas expected;
  Scribble(&expected);
  ASSERT_EQ(1, expected.ReadPixelTextBytes(logo.data(), logo.size()));
  EXPECT_TRUE(StateOf(expected) == StateOf(canvas));
}

TEST(PixelTextLogoTest, LoadTableSendsBothEndingsByTheirSignature) {
  TempDir dir;
  TestPlatform platform;
  // The ending picks the loader; the signature alone picks the kind.
  static const struct {
    const char* name;
    Format format;
    LogoKind kind;
  } kCases[] = {
      {"a.ngg", kNol, LogoKind::Network},
      {"b.NOL", kNgg, LogoKind::Group},
      {"c.nol", kNol, LogoKind::Network},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.Path(c.name), Logo72x14(c.format));
    LogoCanvas canvas;
    canvas.set_kind(LogoKind::Startup);
    EXPECT_EQ(1, canvas.LoadLogoFile(platform, dir.Path(c.name).c_str(), 1,
                                     OutputChoice::StartupGraphic));
    EXPECT_EQ(c.kind, canvas.kind());
    EXPECT_EQ(72, canvas.logical_width());
    EXPECT_EQ(14, canvas.logical_height());
  }
}

}  // namespace
}  // namespace brassfinch
