// Logo sources dropped on the window, from the source file to the bytes of
// the native file written beside it.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "app/ConvertJob.h"
#include "app/OutputTypes.h"
#include "app/ResultText.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

using PixelFn = std::function<bool(int, int)>;

bool Pattern(int x, int y) {
  return (x * 5 + y * 3) % 7 < 3 || x == y;
}

// The native file for a picture: the ten-byte header, then `height` rows of
// packed pixels, leftmost pixel in the top bit.
Bytes Vkt(int kind, int width, int height, const PixelFn& on) {
  const unsigned char k = static_cast<unsigned char>(kind);
  const unsigned char w = static_cast<unsigned char>(width);
  const unsigned char h = static_cast<unsigned char>(height);
  Bytes file = {'V', 'K', 'T', ' ', 1, k, 0, w, h, 1};
  const int row_bytes = (width - 1) / 8 + 1;
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < row_bytes; ++i) {
      unsigned char byte = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (on(8 * i + bit, y))
          byte |= static_cast<unsigned char>(0x80 >> bit);
      file.push_back(byte);
    }
  }
  return file;
}

// A pixel-text file: the ".nol" header when `nol`, else the ".ngg" one, one
// character per pixel, padded to `size` bytes.
Bytes PixelText(bool nol, int width, int height, size_t size) {
  const unsigned char w = static_cast<unsigned char>(width);
  const unsigned char h = static_cast<unsigned char>(height);
  // clang-format off
  Bytes file = nol ? Bytes{'N', 'O', 'L', 0, 1, 0, 0, 0, 0, 0,
                           w, 0, h, 0, 0, 0, 0, 0, 0, 0}
                   : Bytes{'N', 'G', 'G', 0, 1, 0,
                           w, 0, h, 0, 0, 0, 0, 0, 0, 0};
  // clang-format on
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      file.push_back(Pattern(x, y) ? '1' : '0');
  file.resize(size, '0');
  return file;
}

// A startup logo file with one 84 x 48 picture chunk.
Bytes StartupLogo() {
  Bytes file = {'A', 'B', 'C', 'D', 0x01, 0xFE,   // header, body of 510
                'N', 'S', 'L', 'D', 0x01, 0xF8};  // picture chunk of 504
  Bytes bands(504, 0);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 84; ++x)
      if (Pattern(x, y))
        bands[84 * (y / 8) + x] |= static_cast<unsigned char>(1 << (y % 8));
  file.insert(file.end(), bands.begin(), bands.end());
  return file;
}

// An OTA bitmap with a one-byte info field.
Bytes Otb(int width, int height) {
  Bytes file = {0x00, static_cast<unsigned char>(width),
                static_cast<unsigned char>(height), 1};
  Bytes rows = Vkt(0, width, height, Pattern);
  file.insert(file.end(), rows.begin() + 10, rows.end());
  return file;
}

PixelFn Within(int width, int height) {
  return [=](int x, int y) { return x < width && y < height && Pattern(x, y); };
}

TEST(LogoSourceJobTest, EachSourceFormatGivesItsNativeFile) {
  const struct {
    const char* source;
    Bytes bytes;
    int choice;  // the checked radio button
    Bytes expected;
  } kCases[] = {
      {"net.nol", PixelText(true, 72, 14, 1028), kIdStartupGraphic,
       Vkt(0, 72, 14, Pattern)},
      {"group.NGG", PixelText(false, 72, 14, 1024), kIdLogo3210,
       Vkt(1, 72, 14, Pattern)},
      // A pixel-text logo of its own size: the header says 20 x 10, and the
      // rows carry it.
      {"small.nol", PixelText(true, 20, 10, 1024), kIdAuto,
       Vkt(0, 20, 10, Within(20, 10))},
      // The picture is cleared before drawing, so columns 84 to 87 are off.
      {"boot.nsl", StartupLogo(), kIdGroupGraphic,
       Vkt(2, 84, 48, Within(84, 48))},
      {"pic.otb", Otb(72, 14), kIdAuto, Vkt(0, 72, 14, Pattern)},
      {"wide.otb", Otb(84, 48), kIdAuto, Vkt(2, 84, 48, Pattern)},
      {"tall.otb", Otb(72, 20), kIdAuto, Vkt(3, 72, 28, Within(72, 20))},
      {"up.otb", Otb(72, 14), kIdStartupGraphic,
       Vkt(2, 84, 48, Within(72, 14))},
      {"down.otb", Otb(84, 48), kIdGroupGraphic, Vkt(0, 72, 14, Pattern)},
      // Refused sources write nothing.
      {"huge.nol", PixelText(true, 161, 1, 1028), kIdAuto, {}},
      {"cut.ngg", PixelText(false, 72, 14, 1023), kIdAuto, {}},
      {"empty.nsl", {}, kIdStartupGraphic, {}},
      {"nothing.nsl", {0, 0, 0, 0, 0, 0}, kIdAuto, {}},
      {"toowide.otb", Otb(161, 2), kIdStartupGraphic, {}},
      {"cut.otb", {0x00, 72, 14, 1, 0xFF}, kIdLogo3210, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    TempDir dir;
    TestPlatform platform;
    FakeWindow window(platform);
    window.Choose(c.choice);
    window.checked[kIdStretchToFit] = 1;
    const std::string source = dir.Path(c.source);
    WriteFile(source, c.bytes);
    DispatchDroppedFile(window, source.c_str());
    const std::string name(c.source);
    const std::string output =
        dir.Path(name.substr(0, name.find('.')) + ".vkt");
    EXPECT_EQ(!c.expected.empty(), FileExists(output));
    if (!c.expected.empty()) {
      EXPECT_EQ(ToHex(c.expected), ToHex(ReadFile(output)));
    }
    EXPECT_EQ(0, platform.beeps);
  }
}

// "Group graphic" is written with a network logo's header, as it always
// has been, yet a line names the kind that was chosen: for sources whose
// kind the choice decides and for native files with that header. Sources
// that name their own kind, and a ".nol", are called what they are.
TEST(LogoSourceJobTest, LinesNameTheChosenKindWhereTheHeaderSaysAnother) {
  const struct {
    const char* source;
    Bytes bytes;
    OutputChoice choice;
    std::optional<OutputType> type;
    const char* words;
    unsigned char header_kind;  // of a ".vkt" written; 0xFF: none
  } kCases[] = {
      {"pic.otb", Otb(72, 14), OutputChoice::GroupGraphic, std::nullopt,
       "group graphic 72 \xC3\x97 14", 0},
      {"pic.otb", Otb(72, 14), OutputChoice::Auto, std::nullopt,
       "network logo 72 \xC3\x97 14", 0},
      {"wide.otb", Otb(84, 48), OutputChoice::GroupGraphic, std::nullopt,
       "group graphic 72 \xC3\x97 14", 0},
      {"net.vkt", Vkt(0, 72, 14, Pattern), OutputChoice::GroupGraphic,
       OutputType::kOtb, "group graphic 72 \xC3\x97 14", 0xFF},
      {"net.vkt", Vkt(0, 72, 14, Pattern), OutputChoice::Auto, OutputType::kOtb,
       "network logo 72 \xC3\x97 14", 0xFF},
      {"boot.vkt", Vkt(2, 84, 48, Pattern), OutputChoice::GroupGraphic,
       OutputType::kOtb, "startup graphic 84 \xC3\x97 48", 0xFF},
      {"pic.otb", Otb(72, 14), OutputChoice::GroupGraphic, OutputType::kNgg,
       "group graphic 72 \xC3\x97 14", 0xFF},
      {"pic.otb", Otb(72, 14), OutputChoice::GroupGraphic, OutputType::kNol,
       "network logo 72 \xC3\x97 14", 0xFF},
      // A pixel-text file is of its own kind.
      {"net.vkt", Vkt(0, 72, 14, Pattern), OutputChoice::Auto, OutputType::kNgg,
       "group graphic 72 \xC3\x97 14", 0xFF},
      {"group.ngg", PixelText(false, 72, 14, 1024), OutputChoice::Auto,
       OutputType::kNol, "network logo 72 \xC3\x97 14", 0xFF},
      {"group.ngg", PixelText(false, 72, 14, 1024), OutputChoice::Auto,
       OutputType::kOtb, "group graphic 72 \xC3\x97 14", 0xFF},
      {"net.nol", PixelText(true, 72, 14, 1028), OutputChoice::GroupGraphic,
       std::nullopt, "network logo 72 \xC3\x97 14", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    TempDir dir;
    TestPlatform platform;
    JobRequest request;
    request.path = dir.Path(c.source);
    request.choice = c.choice;
    request.output_type = c.type;
    WriteFile(request.path, c.bytes);
    const JobResult result = ConvertFile(platform, request, nullptr);
    ASSERT_EQ(JobOutcome::kWritten, result.outcome);
    EXPECT_EQ(c.words, DescribeLogo(result.details.logo));
    if (c.header_kind != 0xFF) {
      EXPECT_EQ(c.header_kind, ReadFile(result.output).at(5));
    }
  }
}

}  // namespace
}  // namespace brassfinch
