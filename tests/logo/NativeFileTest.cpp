/*
 * Checks how LogoCanvas reads and writes its native file: a header, then whole bytes for the rows.
 * Vkt lays out the expected files by hand and Build returns what the writer makes, so an error
 * shared by reader and writer cannot cancel itself out. The tests compare whole files both ways,
 * then try odd sizes, longer headers and refused input. A refused read returns 0, but what it
 * leaves behind depends on where it fails: a bad header still changes the canvas's kind, a bad
 * picture changes nothing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "logo/LogoCanvas.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

Bytes Build(const LogoCanvas& canvas, int32_t code) {
  // BuildVktBytes is told no capacity, so the buffer has room for the largest file and is then cut
  // to the length returned.
  Bytes out(LogoCanvas::kMaxVktBytes);
  out.resize(canvas.BuildVktBytes(code, out.data()));
  return out;
}

// A native file: the header fields, then `rows` (row bytes as given).
Bytes Vkt(unsigned char kind,
          unsigned char width,
          unsigned char height,
          const Bytes& rows) {
  // The tests rely on these offsets: version at 4, kind at 5, info byte at 6, width at 7, height
  // at 8, depth at 9 and rows from 10.
  Bytes file = {'V', 'K', 'T', ' ', 1, kind, 0, width, height, 1};
  for (unsigned char byte : rows)
    file.push_back(byte);
  return file;
}

// 37 is odd, so 256 bytes in a row all differ (11, 48, 85 and so on) and a shifted or swapped row
// shows up.
Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<unsigned char>(i * 37 + 11);
  return bytes;
}

TEST(NativeFileTest, StartupFileRoundTrips) {
  Bytes file = Vkt(2, 84, 48, Pattern(48 * 11));
  ASSERT_EQ(538u, file.size());
  LogoCanvas canvas;
  // A kind other than the file's, so the check below proves that the reader set it.
  canvas.set_kind(LogoKind::Group);
  ASSERT_EQ(1, canvas.ReadVktBytes(file.data(), file.size()));
  EXPECT_EQ(LogoKind::Startup, canvas.kind());
  EXPECT_EQ(84, canvas.logical_width());
  EXPECT_EQ(48, canvas.logical_height());
  EXPECT_EQ(file, Build(canvas, kSaveStartup));
}

TEST(NativeFileTest, WriterHeaderDescribesTheRowsForEveryCode) {
  // The kind byte follows the save code, not the canvas's kind, which stays the same here; codes
  // that name no kind, such as 0 and 40016, give 0.
  static const struct {
    int32_t code;
    unsigned char kind;
  } kCodes[] = {{kSaveNetwork, 0}, {kSaveGroup, 1}, {kSaveStartup, 2},
                {kSave3210, 3},    {0, 0},          {40016, 0}};
  // Each size is 10 + height x row bytes: 60 pixels take 8 bytes, so 60 x 10 gives 90. A width of
  // 0 still takes one byte a row, so 0 x 3 gives 13.
  static const struct {
    int width, height;
    size_t size;
  } kSizes[] = {{72, 14, 136},  {72, 28, 262}, {84, 48, 538}, {60, 10, 90},
                {100, 20, 270}, {0, 3, 13},    {5, 0, 10}};
  for (const auto& code : kCodes) {
    for (const auto& size : kSizes) {
      SCOPED_TRACE(testing::Message()
                   << code.code << " " << size.width << "x" << size.height);
      LogoCanvas canvas;
      canvas.SetLogicalSize(size.width, size.height);
      Bytes out = Build(canvas, code.code);
      ASSERT_EQ(size.size, out.size());
      EXPECT_EQ(Vkt(code.kind, static_cast<unsigned char>(size.width),
                    static_cast<unsigned char>(size.height), {}),
                Bytes(out.begin(), out.begin() + 10));
    }
  }
}

TEST(NativeFileTest, WriterKeepsBitsPastTheWidthAndStaysInTheSurface) {
  LogoCanvas canvas;
  canvas.SetLogicalSize(84, 48);
  canvas.SetPixel(86, 0, 1);  // beyond the width, inside the row's last byte
  canvas.SetPixel(88, 0, 1);  // in the next byte: not written
  Bytes out = Build(canvas, kSaveStartup);
  // Pixel 86 is bit 6 from the left of row byte 10, 0x80 >> 6 = 0x02, and the rows start after 10
  // header bytes.
  EXPECT_EQ(0x02, out[10 + 10]);

  // A size beyond the surface is written as the surface's size.
  canvas.SetLogicalSize(300, 200);
  out = Build(canvas, kSave3210);
  ASSERT_EQ(LogoCanvas::kMaxVktBytes, out.size());
  EXPECT_EQ(160, out[7]);
  EXPECT_EQ(80, out[8]);
  EXPECT_EQ(0, std::memcmp(canvas.Surface(), out.data() + 10,
                           LogoCanvas::kSurfaceBytes));
  // Negative sizes are written as 0 x 0, which leaves the header alone.
  canvas.SetLogicalSize(-4, -1);
  EXPECT_EQ(Vkt(0, 0, 0, {}), Build(canvas, kSaveNetwork));
}

TEST(NativeFileTest, ReaderTakesSizeRowsAndKindAndLeavesTheRest) {
  LogoCanvas canvas;
  canvas.SetPixel(100, 0, 1);  // beyond the file's rows: kept
  canvas.SetPixel(0, 20, 1);   // below the file's rows: kept
  Bytes rows = Pattern(10 * 8);
  Bytes file = Vkt(0, 60, 10, rows);
  ASSERT_EQ(1, canvas.ReadVktBytes(file.data(), file.size()));
  EXPECT_EQ(60, canvas.logical_width());
  EXPECT_EQ(10, canvas.logical_height());
  for (int y = 0; y < 10; ++y)
    EXPECT_EQ(0, std::memcmp(canvas.SurfaceRow(y), rows.data() + 8 * y, 8));
  EXPECT_EQ(1, canvas.GetPixel(100, 0));
  EXPECT_EQ(1, canvas.GetPixel(0, 20));
  // Written back, the header now says 60 x 10, as its rows do.
  EXPECT_EQ(file, Build(canvas, kSaveNetwork));
}

TEST(NativeFileTest, ExtensionBytesAreSkipped) {
  static const struct {
    Bytes head;  // from the info byte up to the width
  } kCases[] = {
      {{0x80, 0x85, 0x01}},  // two extension bytes, then the width at 9
      {{0x7F}},              // top bit clear: none
      {{0x80, 0x00}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(ToHex(c.head));
    Bytes file = {'V', 'K', 'T', ' ', 1, 3};
    file.insert(file.end(), c.head.begin(), c.head.end());
    // Width 16, height 2, depth 1, then two bytes a row. One extension byte too many or too few
    // would shift the size and the rows.
    Bytes rest = {16, 2, 1, 0xAB, 0xCD, 0x12, 0x34};
    file.insert(file.end(), rest.begin(), rest.end());
    LogoCanvas canvas;
    ASSERT_EQ(1, canvas.ReadVktBytes(file.data(), file.size()));
    EXPECT_EQ(16, canvas.logical_width());
    EXPECT_EQ(2, canvas.logical_height());
    EXPECT_EQ(LogoKind::Logo3210, canvas.kind());
    EXPECT_EQ(0xCD, canvas.SurfaceRow(0)[1]);
    EXPECT_EQ(0x12, canvas.SurfaceRow(1)[0]);
  }
}

TEST(NativeFileTest, ZeroSizes) {
  LogoCanvas canvas;
  Bytes file = Vkt(1, 0, 3, {0x80, 0x40, 0x20});
  ASSERT_EQ(1, canvas.ReadVktBytes(file.data(), file.size()));
  EXPECT_EQ(0x40, canvas.SurfaceRow(1)[0]);
  EXPECT_EQ(file, Build(canvas, kSaveGroup));

  // No rows at all is still a good file, and its width is kept.
  file = Vkt(2, 10, 0, {});
  ASSERT_EQ(1, canvas.ReadVktBytes(file.data(), file.size()));
  EXPECT_EQ(10, canvas.logical_width());
  EXPECT_EQ(0, canvas.logical_height());
  EXPECT_EQ(LogoKind::Startup, canvas.kind());
}

// The kind changes even though the read fails; size and pixels do not. Startup is set first so
// that the change can be seen.
TEST(NativeFileTest, BadHeaderMakesANetworkKindAndKeepsTheRest) {
  Bytes good = Vkt(2, 8, 1, {0xFF});
  static const struct {
    const char* what;
    size_t offset;
    unsigned char value;
    size_t keep;  // bytes of the file kept
  } kCases[] = {
      {"lower-case magic", 0, 'v', 11},
      {"version 2", 4, 2, 11},
      {"kind 4", 5, 4, 11},
      {"kind 0xFF", 5, 0xFF, 11},
      {"no depth byte", 0, 'V', 9},
      {"empty", 0, 'V', 0},
      {"extension runs out", 6, 0x80, 10},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Bytes file = good;
    // Offset 0 with 'V' changes nothing, so those cases test only the cut. With 0x80 at 6, the 8
    // at 7 ends the extension, width and height move to 8 and 9, and the depth byte is gone.
    file[c.offset] = c.value;
    file.resize(c.keep);
    LogoCanvas canvas;
    canvas.set_kind(LogoKind::Startup);
    canvas.SetPixel(3, 3, 1);
    EXPECT_EQ(0, canvas.ReadVktBytes(file.data(), file.size()));
    EXPECT_EQ(LogoKind::Network, canvas.kind());
    EXPECT_EQ(84, canvas.logical_width());
    EXPECT_EQ(48, canvas.logical_height());
    EXPECT_EQ(1, canvas.GetPixel(3, 3));
  }
}

TEST(NativeFileTest, OversizeOrShortPictureIsRefusedUntouched) {
  // The first two have all their rows, 21 and 81 bytes, so only the size can refuse them; the
  // third has 125 of its 126 bytes.
  static const struct {
    const char* what;
    Bytes file;
  } kCases[] = {
      {"wider than the surface", Vkt(0, 161, 1, Bytes(21))},
      {"taller than the surface", Vkt(0, 8, 81, Bytes(81))},
      {"rows cut short", Vkt(0, 72, 14, Bytes(14 * 9 - 1))},
      // 160 x 80 needs 1,600 bytes of rows, more than is ever read.
      {"whole surface", Vkt(0, 160, 80, Bytes(1018))},
      // Only the head is read, in memory as from a file.
      {"whole surface in memory", Vkt(0, 160, 80, Bytes(1600))},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    LogoCanvas canvas;
    // These files hold kind 0, so a reader that stored the kind before checking the picture would
    // lose Group.
    canvas.set_kind(LogoKind::Group);
    EXPECT_EQ(0, canvas.ReadVktBytes(c.file.data(), c.file.size()));
    EXPECT_EQ(LogoKind::Group, canvas.kind());
    EXPECT_EQ(84, canvas.logical_width());
    EXPECT_EQ(48, canvas.logical_height());
  }
}

TEST(NativeFileTest, FileReadAndWrite) {
  TempDir dir;
  TestPlatform platform;
  Bytes file = Vkt(3, 72, 28, Pattern(28 * 9));
  Bytes longer = file;
  longer.resize(5000, 0xEE);  // bytes after the rows are never looked at
  WriteFile(dir.Path("in.vkt"), longer);

  LogoCanvas canvas;
  ASSERT_EQ(1, canvas.ReadVktFile(platform, dir.Path("in.vkt").c_str()));
  ASSERT_EQ(
      1, canvas.WriteVktFile(platform, kSave3210, dir.Path("out.vkt").c_str()));
  // The copy is 10 + 28 x 9 = 262 bytes, without the filler. It matches only because the save code
  // gives the same kind, 3, as the file.
  EXPECT_EQ(file, ReadFile(dir.Path("out.vkt")));

  LogoCanvas untouched;
  untouched.set_kind(LogoKind::Startup);
  EXPECT_EQ(0, untouched.ReadVktFile(platform, dir.Path("none.vkt").c_str()));
  EXPECT_EQ(LogoKind::Startup, untouched.kind());
}

}  // namespace
}  // namespace brassfinch
