// Sources cut short at every length, and huge ones, convert like any other
// file: a valid output, no more read than the formats need.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/ConvertJob.h"
#include "logo/LogoCanvas.h"
#include "ringtone/Tone.h"
#include "tests/support/FileNameCase.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

// A native file that reads back, and writes again, to the same bytes.
void ExpectValidLogo(const Bytes& file) {
  LogoCanvas canvas;
  ASSERT_EQ(1, canvas.ReadVktBytes(file.data(), file.size()));
  Bytes again(LogoCanvas::kMaxVktBytes);
  again.resize(canvas.BuildVktBytes(
      kSaveNetwork + static_cast<int32_t>(canvas.kind()), again.data()));
  EXPECT_EQ(file, again);
}

// An empty file, or a whole ringtone stream that reads back to itself.
void ExpectValidTone(const Bytes& file) {
  if (file.empty())
    return;
  Tone tone;
  ASSERT_EQ(1, tone.DecodeRawTone(file.data(), file.size()));
  Bytes again(Tone::kMaxStreamBytes);
  again.resize(
      static_cast<size_t>(tone.EncodeTone(again.data(), again.size())));
  EXPECT_EQ(file, again);
}

Bytes Pattern(size_t size, unsigned seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<unsigned char>(i * 37 + seed);
  return bytes;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes PixelText() {
  Bytes file = HexBytes("4E 4F 4C 00 01 00 F4 01 05 00 48 00 0E 00");
  file.resize(20);
  for (int i = 0; i < 72 * 14; ++i)
    file.push_back(i % 3 ? '0' : '1');
  return file;
}

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

TEST(BadSourceTest, EveryPrefixOfARealFileConverts) {
  const struct {
    const char* name;
    Bytes file;
  } kSources[] = {
      // In capitals, so that the output is another file where names keep
      // their case: a native source that cannot be read is its own output
      // and is left alone.
      {"a.VKT",
       Concat(HexBytes("56 4B 54 20 01 02 00 54 30 01"), Pattern(48 * 11, 3))},
      {"a.nol", PixelText()},
      {"a.nsl", Concat(HexBytes("4E 53 4C 20 01 FE 4E 53 4C 44 01 F8"),
                       Pattern(504, 5))},
      {"a.otb", Concat(HexBytes("00 48 0E 01"), Pattern(14 * 9, 7))},
      {"a.txt", Text("Tune:d=8,o=5,b=100:c,e,g,2c6.,p,16a#4:,s=s,v=10")},
      {"a.rtx", HexBytes("02 4A 3A 40 04 00 0A D8 8B EA 22 D0 00 01")},
  };
  TempDir dir;
  TestPlatform platform;
  FakeWindow window(platform);
  const bool one_file = NamesIgnoreCase(dir);
  for (const auto& source : kSources) {
    const bool tone =
        std::strstr(source.name, ".txt") || std::strstr(source.name, ".rtx");
    // A prefix that gives nothing keeps the output of the one before, and
    // the first, the empty file, writes none: an output, when there is
    // one, is always valid.
    const std::string path = dir.Path(source.name);
    const std::string output =
        dir.Path(std::string("a") + (tone ? ".dat" : ".vkt"));
    for (size_t length = 0; length <= source.file.size(); ++length) {
      SCOPED_TRACE(testing::Message() << source.name << " cut to " << length);
      const Bytes prefix(source.file.begin(), source.file.begin() + length);
      WriteFile(path, prefix);
      DispatchDroppedFile(window, path.c_str());
      if (one_file && !tone && std::strstr(source.name, ".VKT") &&
          ReadFile(output) == prefix)
        continue;  // the dropped file, left as it was
      if (!FileExists(output))
        continue;
      if (tone)
        ExpectValidTone(ReadFile(output));
      else
        ExpectValidLogo(ReadFile(output));
      if (HasFatalFailure())
        return;
    }
  }
}

TEST(BadSourceTest, HugeFilesAreReadOnlyAsFarAsTheirFormatNeeds) {
  TempDir dir;
  TestPlatform platform;
  FakeWindow window(platform);
  window.checked[kIdStretchToFit] = 1;
  const bool one_file = NamesIgnoreCase(dir);
  for (const char* name :
       {"big.VKT", "big.nol", "big.ngg", "big.nsl", "big.otb", "big.bmp",
        "big.i61", "big.jpg", "big.txt", "big.rtx"}) {
    SCOPED_TRACE(name);
    // Where the native source is its own output, it would stay as it is.
    if (one_file && std::strstr(name, ".VKT"))
      continue;
    const std::string path = dir.Path(name);
    {
      WriteFile(path, Bytes{});
      std::filesystem::resize_file(path, 256ull << 20);  // sparse
    }
    // Each of them gives nothing, so nothing is written.
    const bool tone = std::strstr(name, ".txt") || std::strstr(name, ".rtx");
    const std::string output = dir.Path(tone ? "big.dat" : "big.vkt");
    std::filesystem::remove(output);
    platform.bytes_read = 0;
    DispatchDroppedFile(window, path.c_str());
    // The largest head any format reads: a startup logo's body.
    EXPECT_LE(platform.bytes_read, 6u + 65535u);
    EXPECT_FALSE(FileExists(output));
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace brassfinch
