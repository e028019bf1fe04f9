// Every logo written in every format and read back by the format's own
// reader: the same pixels and size, and the same kind where the format
// carries one. Logos come from the fixtures of every source format and from
// every picture of the reference collections (kept outside the repository).

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/LogoFormats.h"
#include "logo/PictureWriter.h"
#include "testing/Fixtures.h"
#include "tests/support/PictureChecks.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

// Adds nothing to JobControl; the tests pass one to BuildLogoFile to read back why a logo was
// refused.
class ReasonControl : public JobControl {};

// The choice under which a source without a kind of its own gives back a
// logo of `kind` at its standard size.
OutputChoice ChoiceFor(LogoKind kind) {
  // Network and Group share a choice because a file without a kind cannot tell them apart;
  // KindBack expects Network for both.
  switch (kind) {
    case LogoKind::Startup:
      return OutputChoice::StartupGraphic;
    case LogoKind::Logo3210:
      return OutputChoice::Logo3210;
    case LogoKind::Network:
    case LogoKind::Group:
      break;
  }
  return OutputChoice::GroupGraphic;
}

// The kind a logo of `kind` comes back as from a file of `format`, or
// nullopt when the format cannot hold it.
std::optional<LogoKind> KindBack(LogoKind kind, LogoFormat format) {
  // The two small kinds share the pixel-text formats, and there the file type decides the kind
  // that comes back: a Group logo written as .nol returns as Network, a Network logo written as
  // .ngg as Group.
  const bool small = kind == LogoKind::Network || kind == LogoKind::Group;
  switch (format) {
    case LogoFormat::kVkt:
      return kind;
    case LogoFormat::kNol:
      return small ? std::optional(LogoKind::Network) : std::nullopt;
    case LogoFormat::kNgg:
      return small ? std::optional(LogoKind::Group) : std::nullopt;
    case LogoFormat::kNsl:
      return kind == LogoKind::Startup ? std::optional(kind) : std::nullopt;
    case LogoFormat::kOtb:
    case LogoFormat::kPng:
    case LogoFormat::kBmp:
      // These carry no kind: a group graphic comes back as the network logo
      // of its size.
      return kind == LogoKind::Group ? LogoKind::Network : kind;
  }
  return std::nullopt;
}

::testing::AssertionResult SamePixels(const LogoCanvas& expected,
                                      const LogoCanvas& actual) {
  // Sizes must agree first, since the loop walks only the expected logo's area. Pixels beyond the
  // logical size are not compared: a canvas may hold some there that an .otb file, for one, leaves
  // out.
  if (expected.logical_width() != actual.logical_width() ||
      expected.logical_height() != actual.logical_height())
    return ::testing::AssertionFailure()
           << "size " << actual.logical_width() << "x"
           << actual.logical_height() << ", not " << expected.logical_width()
           << "x" << expected.logical_height();
  for (int32_t y = 0; y < expected.logical_height(); ++y) {
    for (int32_t x = 0; x < expected.logical_width(); ++x) {
      if (expected.GetPixel(x, y) != actual.GetPixel(x, y))
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

// Writes `logo` in every format into `dir` and reads each file back.
void CheckEveryFormat(const LogoCanvas& logo,
                      TestPlatform& platform,
                      const TempDir& dir) {
  // An ASSERT in this void helper ends only the helper: the formats after the failed one go
  // unchecked for this logo, and the calling test runs on.
  for (const LogoFormatRow& row : LogoFormatTable()) {
    SCOPED_TRACE(row.extension);
    if (row.format == LogoFormat::kPng && !BRASSFINCH_SYSTEM_PICTURES)
      continue;
    ReasonControl control;
    std::vector<unsigned char> file;
    const std::optional<LogoKind> kind = KindBack(logo.kind(), row.format);
    const int built =
        BuildLogoFile(logo, row.format, LogoWriteSettings(), &file, &control);
    if (!kind) {
      EXPECT_EQ(0, built);
      EXPECT_NE(nullptr, control.reason());
      continue;
    }
    ASSERT_EQ(1, built) << control.reason();
    // No fixture is called "back", so writing here leaves the source file whole for the caller's
    // next stretch setting.
    const std::string path = dir.Path(std::string("back") + row.extension);
    WriteFile(path, Bytes(file.begin(), file.end()));
    LogoCanvas back;
    // Start from a kind that is wrong for network, group and startup logos, so a reader that
    // forgets to set it is caught. A new canvas is Network already and would hide that for network
    // logos.
    back.set_kind(LogoKind::Logo3210);
    ASSERT_EQ(1, back.LoadLogoFile(platform, path.c_str(), 0,
                                   ChoiceFor(logo.kind())));
    EXPECT_EQ(*kind, back.kind());
    EXPECT_TRUE(SamePixels(logo, back));
  }
}

// Loads a source as a drop under "Auto" would, or says why not.
::testing::AssertionResult Load(TestPlatform& platform,
                                const std::string& path,
                                int stretch,
                                LogoCanvas* canvas) {
  if (canvas->LoadLogoFile(platform, path.c_str(), stretch,
                           OutputChoice::Auto) != 1)
    return ::testing::AssertionFailure() << path << " does not load";
  return ::testing::AssertionSuccess();
}

TEST(LogoFormatsTest, EveryFixtureComesBackFromEveryFormat) {
  // The bitmaps carry no kind, so their size picks it: 72x14 still fits a network logo, 60x20 is
  // too tall for one and becomes a Logo3210, and widths above 72, as in 100x60 or 83x47, give a
  // startup graphic.
  static const struct {
    const char* name;
    Bytes bytes;
  } kSources[] = {
      {"startup.vkt", MakeVkt()},
      {"network.nol", MakePixelText(false)},
      {"group.ngg", MakePixelText(true)},
      {"startup.nsl", MakeStartupLogo()},
      {"network.otb", MakeOtb()},
      {"one-bit.bmp", MakeBitmap(72, 14, 1)},
      {"tall.bmp", MakeBitmap(60, 20, 24)},
      {"wide.bmp", MakeBitmap(100, 60, 24)},
      {"odd.bmp", MakeBitmap(83, 47, 1)},
      {"runs.bmp", MakeRle8Bitmap(84, 48)},
  };
  TestPlatform platform;
  TempDir dir;
  for (const auto& source : kSources) {
    SCOPED_TRACE(source.name);
    const std::string path = dir.Path(source.name);
    WriteFile(path, source.bytes);
    for (int stretch : {0, 1}) {
      LogoCanvas logo;
      ASSERT_TRUE(Load(platform, path, stretch, &logo));
      CheckEveryFormat(logo, platform, dir);
    }
  }
}

TEST(LogoFormatsTest, EveryCorpusPictureComesBackFromEveryFormat) {
  const std::filesystem::path corpus(BRASSFINCH_CORPUS);
  // One folder stands for the whole collection; without it the test is skipped instead of failing
  // the count at its end.
  if (!std::filesystem::is_directory(corpus / "bmpsuite"))
    GTEST_SKIP() << "the picture collections are not at " << corpus;
  TestPlatform platform;
  TempDir dir;
  int loaded = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(corpus)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".bmp" && extension != ".png")
      continue;
    if (extension == ".png" && !BRASSFINCH_SYSTEM_PICTURES)
      continue;
    SCOPED_TRACE(entry.path().string());
    for (int stretch : {0, 1}) {
      LogoCanvas logo;
      // Damaged pictures are refused; their refusal is tested elsewhere.
      if (!Load(platform, entry.path().string(), stretch, &logo))
        continue;
      ++loaded;
      CheckEveryFormat(logo, platform, dir);
    }
  }
  // Refused pictures are passed over above, so without this floor a loader that refused everything
  // would pass the test. A picture counts once for each stretch setting, so 300 loads need at
  // least 150 pictures.
  EXPECT_GE(loaded, 300);
}

TEST(LogoFormatsTest, NetworkLogoKeepsItsCodeOrTakesTheOneGiven) {
  TestPlatform platform;
  TempDir dir;
  LogoCanvas logo;
  logo.SetLogicalSize(72, 14);
  logo.set_kind(LogoKind::Network);
  logo.set_network({244, 5});
  logo.SetPixel(0, 0, 1);
  logo.SetPixel(71, 13, 1);
  std::vector<unsigned char> file;
  ASSERT_EQ(1, BuildLogoFile(logo, LogoFormat::kNol, LogoWriteSettings(), &file,
                             nullptr));
  // clang-format off
  const std::vector<unsigned char> header = {
      'N', 'O', 'L', 0, 1, 0,
      244, 0,       // country 244, little-endian
      5, 0,         // network 5
      72, 0, 14, 0, // width, height
      1, 0, 1, 0, 0, 0};
  // clang-format on
  ASSERT_EQ(1028u, file.size());
  EXPECT_EQ(header,
            std::vector<unsigned char>(file.begin(), file.begin() + 20));
  // After the 20-byte header comes one character a pixel, left to right from the top row: (0, 0)
  // is at 20 and (71, 13) at 20 + 13 * 72 + 71 = 1027, the last byte.
  EXPECT_EQ('1', file[20]);
  EXPECT_EQ('0', file[21]);
  EXPECT_EQ('1', file[1027]);

  const std::string path = dir.Path("logo.nol");
  WriteFile(path, Bytes(file.begin(), file.end()));
  LogoCanvas back;
  ASSERT_EQ(1, back.LoadPixelTextLogo(platform, path.c_str()));
  EXPECT_EQ((NetworkCode{244, 5}), back.network());

  // A code in the settings wins over the 244-5 that the logo carries.
  LogoWriteSettings settings;
  settings.network = NetworkCode{310, 260};
  ASSERT_EQ(1, BuildLogoFile(back, LogoFormat::kNol, settings, &file, nullptr));
  // Both numbers exceed 255, to prove that the high byte is written: 310 is 0x0136, stored as
  // 0x36, 0x01, and 260 is 0x0104, stored as 0x04, 0x01.
  EXPECT_EQ(310 & 0xFF, file[6]);
  EXPECT_EQ(310 >> 8, file[7]);
  EXPECT_EQ(260 & 0xFF, file[8]);
  EXPECT_EQ(260 >> 8, file[9]);
}

TEST(LogoFormatsTest, SmallPixelTextLogoIsPaddedToWhatTheReaderNeeds) {
  LogoCanvas logo;
  logo.SetLogicalSize(8, 8);
  logo.set_kind(LogoKind::Group);
  // The logo's last pixel lies right before the padding, so it shows whether the reader takes just
  // 8 * 8 = 64 characters as the picture.
  logo.SetPixel(7, 7, 1);
  std::vector<unsigned char> file;
  ASSERT_EQ(1, BuildLogoFile(logo, LogoFormat::kNgg, LogoWriteSettings(), &file,
                             nullptr));
  EXPECT_EQ(1024u, file.size());
  LogoCanvas back;
  ASSERT_EQ(1, back.ReadPixelTextBytes(file.data(), file.size()));
  EXPECT_EQ(LogoKind::Group, back.kind());
  EXPECT_TRUE(SamePixels(logo, back));
}

TEST(LogoFormatsTest, LogosAFormatCannotHoldAreRefusedWithTheReason) {
  // Some rows miss by little: .nsl refuses a startup logo 40 rows high although its kind is right,
  // and .otb takes 48 rows but not 49. PNG is not skipped here without system pictures, unlike in
  // CheckEveryFormat, so an empty size must give its own reason there too.
  static const struct {
    LogoKind kind;
    int32_t width, height;
    LogoFormat format;
    const char* reason;
  } kCases[] = {
      {LogoKind::Startup, 84, 48, LogoFormat::kNol, kReasonPixelTextKind},
      {LogoKind::Logo3210, 72, 28, LogoFormat::kNgg, kReasonPixelTextKind},
      {LogoKind::Network, 100, 11, LogoFormat::kNol, kReasonPixelTextTooLarge},
      {LogoKind::Group, 72, 14, LogoFormat::kNsl, kReasonStartupOnly},
      {LogoKind::Startup, 84, 40, LogoFormat::kNsl, kReasonStartupOnly},
      {LogoKind::Logo3210, 72, 49, LogoFormat::kOtb, kReasonOtbTooTall},
      {LogoKind::Network, 0, 14, LogoFormat::kBmp, kReasonNoPixels},
      {LogoKind::Network, 72, 0, LogoFormat::kPng, kReasonNoPixels},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    LogoCanvas logo;
    logo.SetLogicalSize(c.width, c.height);
    logo.set_kind(c.kind);
    ReasonControl control;
    std::vector<unsigned char> file;
    EXPECT_EQ(
        0, BuildLogoFile(logo, c.format, LogoWriteSettings(), &file, &control));
    EXPECT_STREQ(c.reason, control.reason());
  }
}

TEST(LogoFormatsTest, StartupFileHasItsChunksAndBands) {
  LogoCanvas logo;
  logo.SetLogicalSize(84, 48);
  logo.set_kind(LogoKind::Startup);
  logo.SetPixel(0, 0, 1);    // band 0, byte 0, bit 0
  logo.SetPixel(0, 7, 1);    // band 0, byte 0, bit 7
  logo.SetPixel(83, 47, 1);  // band 5, byte 83, bit 7
  std::vector<unsigned char> file;
  ASSERT_EQ(1, BuildLogoFile(logo, LogoFormat::kNsl, LogoWriteSettings(), &file,
                             nullptr));
  // Lengths are big-endian and count what follows them: 0x01F8 is 504, six bands of 84 bytes, and
  // 0x01FE is 510, those 504 and the 6 bytes of the inner chunk's name and length. With the outer
  // 6 bytes the file has 516.
  const std::vector<unsigned char> header = {'F', 'O', 'R', 'M', 0x01, 0xFE,
                                             'N', 'S', 'L', 'D', 0x01, 0xF8};
  ASSERT_EQ(516u, file.size());
  EXPECT_EQ(header,
            std::vector<unsigned char>(file.begin(), file.begin() + 12));
  // A byte holds eight rows of one column, the top row in the lowest bit: rows 0 and 7 give 0x01 +
  // 0x80. Pixel (83, 47) is in band 47 / 8 = 5, at 5 * 84 + 83 = 503, bit 7.
  EXPECT_EQ(0x81, file[12]);
  EXPECT_EQ(0x80, file[12 + 503]);
}

TEST(LogoFormatsTest, OtbRowsEndWithClearBits) {
  LogoCanvas logo;
  logo.SetLogicalSize(70, 14);
  logo.set_kind(LogoKind::Network);
  logo.SetPixel(69, 0, 1);  // the last pixel of the row
  logo.SetPixel(70, 0, 1);  // past the width, inside the row's last byte
  std::vector<unsigned char> file;
  ASSERT_EQ(1, BuildLogoFile(logo, LogoFormat::kOtb, LogoWriteSettings(), &file,
                             nullptr));
  ASSERT_EQ(4u + 14 * 9, file.size());
  EXPECT_EQ((std::vector<unsigned char>{0x00, 70, 14, 0x01}),
            std::vector<unsigned char>(file.begin(), file.begin() + 4));
  // A row of 70 pixels takes 9 bytes and leaves two bits spare. Pixel 69 is 0x80 >> 5 = 0x04 in
  // byte 8; had pixel 70 leaked in from the canvas, this would be 0x06.
  EXPECT_EQ(0x04, file[4 + 8]);
}

TEST(LogoFormatsTest, BitmapHeaderHasTheFieldsTheFormatDefines) {
  LogoCanvas logo;
  logo.SetLogicalSize(72, 14);
  logo.SetPixel(0, 13, 1);  // the bottom row comes first
  std::vector<unsigned char> file;
  LogoWriteSettings settings;
  settings.lcd = true;
  ASSERT_EQ(1, BuildLogoFile(logo, LogoFormat::kBmp, settings, &file, nullptr));
  // 14 + 40 + 8 bytes of headers and colours, then 14 rows of 12 bytes.
  ASSERT_EQ(62u + 14 * 12, file.size());
  auto le32 = [&file](size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
           file[at + 3] << 24;
  };
  EXPECT_EQ('B', file[0]);
  EXPECT_EQ('M', file[1]);
  EXPECT_EQ(file.size(), static_cast<size_t>(le32(2)));
  EXPECT_EQ(62, le32(10));
  EXPECT_EQ(40, le32(14));
  EXPECT_EQ(72, le32(18));
  EXPECT_EQ(14, le32(22));
  EXPECT_EQ(1, file[28]);  // bits a pixel
  // The pixel bytes alone: 72 pixels fill 9 bytes, and bitmap rows are padded to a multiple of
  // four, hence 12.
  EXPECT_EQ(14 * 12, le32(34));
  EXPECT_EQ(2835, le32(38));
  EXPECT_EQ(2, le32(46));
  // Off in the handset's green, on black; blue, green, red.
  EXPECT_EQ((std::vector<unsigned char>{0x66, 0xCC, 0x66, 0, 0, 0, 0, 0}),
            std::vector<unsigned char>(file.begin() + 54, file.begin() + 62));
  // The leftmost pixel is the top bit of the first row stored, and a set bit picks the second
  // colour, black.
  EXPECT_EQ(0x80, file[62]);
}

TEST(LogoFormatsTest, NetworkCodesAsPeopleWriteThem) {
  // Each number is decimal and at most 999, so "244-05" gives 5 and 1000 is refused; nothing may
  // follow the second number.
  static const struct {
    const char* text;
    int ok;
    NetworkCode code;
  } kCodes[] = {{"244-05", 1, {244, 5}},    {"0-0", 1, {0, 0}},
                {"999-999", 1, {999, 999}}, {"1000-1", 0, {7, 7}},
                {"244", 0, {7, 7}},         {"244-", 0, {7, 7}},
                {"-5", 0, {7, 7}},          {"244-05x", 0, {7, 7}},
                {"244 05", 0, {7, 7}}};
  for (const auto& c : kCodes) {
    SCOPED_TRACE(c.text);
    // Starting from 7-7 shows that a refused text leaves the caller's code untouched, even
    // "244-05x", whose first number is good.
    NetworkCode code{7, 7};
    EXPECT_EQ(c.ok, ParseNetworkCode(c.text, &code));
    EXPECT_EQ(c.code, code);
  }
}

}  // namespace
}  // namespace brassfinch
