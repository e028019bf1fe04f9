// The MIDI and WAV files written beside a converted ringtone.

#include "app/ConvertJob.h"
#include "app/ToneRenderings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

// A ringtone in three parts split by colons: a name, the defaults (quarter notes, octave 5, 63
// beats a minute) and the notes c and e, which take those defaults.
constexpr char kTune[] = "Tune:d=4,o=5,b=63:c,e";

TEST(ToneRenderingsTest, WrittenOnlyForATuneAndOnlyWhatWasChosen) {
  static const struct {
    const char* source;
    // The source's bytes; no file when null.
    const char* bytes;
    // Given apart from the bytes because they may hold a zero: logo.otb starts with one, so
    // counting up to the first zero would give 0. For kTune, the 1 taken off is the closing zero.
    size_t size;
    RenderingChoice choice;
    const char* folder;
    // The files written, in order; none when the source has no tune.
    std::vector<std::string> written;
  } kCases[] = {
      {"tune.txt",
       kTune,
       sizeof kTune - 1,
       {1, 1},
       "",
       {"tune.mid", "tune.wav"}},
      {"tune.txt", kTune, sizeof kTune - 1, {1, 0}, "", {"tune.mid"}},
      {"tune.txt", kTune, sizeof kTune - 1, {0, 1}, "out", {"out/tune.wav"}},
      {"tune.txt", kTune, sizeof kTune - 1, {0, 0}, "", {}},
      {"prose.txt", "no tune in this", 15, {1, 1}, "", {}},
      {"logo.otb", "\x00\x08\x01\x01\xA5", 5, {1, 1}, "", {}},
      {"gone.rtx", nullptr, 0, {1, 1}, "", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    TempDir dir;
    TestPlatform platform;
    std::filesystem::create_directory(dir.Path("out"));
    // gone.rtx has null bytes, so no file is made; ConvertFile still returns a result for it, and
    // that result must lead to no renderings.
    if (c.bytes)
      WriteFile(dir.Path(c.source), std::string(c.bytes, c.size));
    JobRequest request;
    request.path = dir.Path(c.source);
    if (*c.folder)
      request.output_folder = dir.Path(c.folder);
    const JobResult result = ConvertFile(platform, request, nullptr);
    const std::vector<RenderedFile> files =
        WriteToneRenderings(platform, request, result, c.choice);
    // Stops on a wrong count, since the loop below uses the index into files to read c.written as
    // well.
    ASSERT_EQ(c.written.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
      // "/" in the expected path, the system's separator in the output.
      EXPECT_EQ(
          std::filesystem::path(dir.Path(c.written[i])).lexically_normal(),
          std::filesystem::path(files[i].path).lexically_normal());
      EXPECT_EQ(1, files[i].written);
      const Bytes bytes = ReadFile(files[i].path);
      ASSERT_GE(bytes.size(), 4u);
      const std::string magic(bytes.begin(), bytes.begin() + 4);
      EXPECT_EQ(c.written[i].ends_with(".mid") ? "MThd" : "RIFF", magic);
    }
  }
}

// A rendering that fails stays in the list with written at 0, and the read-only file in its place
// keeps its bytes. The choice {1, 0} asks for the MIDI file alone, hence one entry.
TEST(ToneRenderingsTest, ARenderingThatCannotBeWrittenSaysSo) {
  TempDir dir;
  TestPlatform platform;
  WriteFile(dir.Path("tune.txt"), std::string(kTune));
  WriteFile(dir.Path("tune.mid"), std::string("keep"));
  MakeReadOnly(dir.Path("tune.mid"));
  JobRequest request;
  request.path = dir.Path("tune.txt");
  const std::vector<RenderedFile> files = WriteToneRenderings(
      platform, request, ConvertFile(platform, request, nullptr),
      RenderingChoice{1, 0});
  ASSERT_EQ(1u, files.size());
  EXPECT_EQ(0, files[0].written);
  EXPECT_EQ(Bytes({'k', 'e', 'e', 'p'}), ReadFile(dir.Path("tune.mid")));
}

TEST(ToneRenderingsTest, MadeFromTheStreamAsWrittenNotFromTheSourceAgain) {
  TempDir dir;
  TestPlatform platform;
  // The same tune converted twice; the first source changes on disk after
  // its ".dat" was written and before its renderings are.
  WriteFile(dir.Path("tune.txt"), std::string(kTune));
  // The same bytes under a second name give the expected renderings files of their own, so they do
  // not overwrite the ones they are compared with.
  WriteFile(dir.Path("again.txt"), std::string(kTune));
  JobRequest request;
  request.path = dir.Path("tune.txt");
  const JobResult result = ConvertFile(platform, request, nullptr);
  // Were the source read again after this, the renderings would hold three notes at 200 beats a
  // minute in place of two at 63, and the byte comparison below would fail.
  WriteFile(dir.Path("tune.txt"), std::string("Other:d=16,o=6,b=200:a,b,a"));
  JobRequest again;
  again.path = dir.Path("again.txt");
  const std::vector<RenderedFile> files =
      WriteToneRenderings(platform, request, result, RenderingChoice{1, 1});
  const std::vector<RenderedFile> expected = WriteToneRenderings(
      platform, again, ConvertFile(platform, again, nullptr),
      RenderingChoice{1, 1});
  ASSERT_EQ(2u, files.size());
  ASSERT_EQ(2u, expected.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].path);
    EXPECT_EQ(1, files[i].written);
    EXPECT_EQ(ReadFile(expected[i].path), ReadFile(files[i].path));
  }
}

}  // namespace
}  // namespace brassfinch
