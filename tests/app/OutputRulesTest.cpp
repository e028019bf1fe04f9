// What a job may do to the output that is there: a source that broke off
// replaces nothing unless forced, an output that already holds the
// conversion is left untouched, and the files of one drop never take each
// other's output.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/ConvertJob.h"
#include "app/OutputClaims.h"
#include "base/JobReasons.h"
#include "tests/ringtone/ToneTestSupport.h"
#include "tests/support/FileNameCase.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// An OTA bitmap of 8 x 2 and the native file it converts to: a network logo
// of 72 x 14, rows of 9 bytes, the picture in its top-left corner.
const Bytes kOtb = {0x00, 8, 2, 1, 0xA5, 0x5A};
const Bytes kOtbVkt = [] {
  Bytes file = {'V', 'K', 'T', ' ', 1, 0, 0, 72, 14, 1};
  file.resize(10 + 9 * 14);
  file[10] = 0xA5;
  file[19] = 0x5A;
  return file;
}();

class OutputRulesTest : public testing::Test {
 protected:
  JobResult Convert(const std::string& name,
                    int force = 0,
                    std::shared_ptr<OutputClaims> claims = nullptr,
                    const std::string& folder = std::string()) {
    JobRequest request;
    request.path = dir_.Path(name);
    request.force = force;
    request.claims = std::move(claims);
    if (!folder.empty())
      request.output_folder = dir_.Path(folder);
    return ConvertFile(platform_, request, nullptr);
  }

  TempDir dir_;
  TestPlatform platform_;
};

// Three notes and a volume change, then the identifier 111: the song
// breaks off after its notes.
Bytes BrokenSong() {
  return BitBytes(
      "00000010 0011101 001 0000 00000001 000 00 0000 00000101 "
      "001 1010 010 00 001 1011 010 00 001 1100 010 00 101 0011 111");
}

TEST_F(OutputRulesTest, BrokenTuneReplacesAnOutputOnlyWhenForced) {
  static const struct {
    const char* label;
    bool output_there;
    int force;
    JobOutcome outcome;
    bool replaced;
  } kCases[] = {
      {"no output there", false, 0, JobOutcome::kWritten, true},
      {"an output there", true, 0, JobOutcome::kKept, false},
      {"an output there, forced", true, 1, JobOutcome::kWritten, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    WriteFile(dir_.Path("song.rtx"), BrokenSong());
    std::filesystem::remove(dir_.Path("song.dat"));
    if (c.output_there)
      WriteFile(dir_.Path("song.dat"), Text("another program's tune"));
    const JobResult result = Convert("song.rtx", c.force);
    EXPECT_EQ(c.outcome, result.outcome);
    const Bytes now = ReadFile(dir_.Path("song.dat"));
    if (c.replaced) {
      EXPECT_EQ(3, result.details.tone.notes);
      EXPECT_STREQ(kNoteSongBroken, result.details.note);
      EXPECT_EQ(Bytes({0x02, 0x4A, 0x3A}), Bytes(now.begin(), now.begin() + 3));
    } else {
      EXPECT_STREQ(kReasonPartialKept, result.reason);
      EXPECT_EQ(Text("another program's tune"), now);
    }
  }
  // A whole tune needs no asking.
  WriteFile(dir_.Path("whole.txt"), Text("Tune:d=4,o=5,b=63:c,e"));
  WriteFile(dir_.Path("whole.dat"), Text("older"));
  EXPECT_EQ(JobOutcome::kWritten, Convert("whole.txt").outcome);
}

// Sets the file's time back an hour, so that a write would show.
std::filesystem::file_time_type AgeFile(const std::string& path) {
  const auto old =
      std::filesystem::last_write_time(path) - std::chrono::hours(1);
  std::filesystem::last_write_time(path, old);
  return old;
}

TEST_F(OutputRulesTest, OutputThatHoldsTheConversionIsLeftUntouched) {
  const Bytes extended = {'V',  'K',  'T', ' ', 1, 0,    0x80,
                          0x81, 0x01, 8,   2,   1, 0xA5, 0x5A};
  const Bytes trailing = [] {
    Bytes file = {'V', 'K', 'T', ' ', 1, 0, 0, 8, 2, 1, 0xA5, 0x5A};
    for (char c : std::string("trailing bytes of another program"))
      file.push_back(static_cast<unsigned char>(c));
    return file;
  }();
  static const struct {
    const char* label;
    const char* source;
    Bytes source_bytes;  // empty: the output itself is dropped
    const char* output;
    Bytes output_bytes;
    JobOutcome outcome;
  } kCases[] = {
      {"the same bytes", "pic.otb", kOtb, "pic.vkt", kOtbVkt,
       JobOutcome::kUpToDate},
      {"another logo", "pic.otb", kOtb, "pic.vkt",
       Bytes(kOtbVkt.begin(), kOtbVkt.end() - 1), JobOutcome::kWritten},
      // A dropped native file is its own output; what its reader passes
      // over is not part of its logo.
      {"dropped with extension bytes",
       "ext.vkt",
       {},
       "ext.vkt",
       extended,
       JobOutcome::kUpToDate},
      {"dropped with trailing bytes",
       "tail.vkt",
       {},
       "tail.vkt",
       trailing,
       JobOutcome::kUpToDate},
      {"a tune already there", "tune.txt", Text("Tune:o=5:a"), "tune.dat",
       HexBytes("02 4A 3A 51 51 D5 B9 94 04 00 02 69 00 00 01"),
       JobOutcome::kUpToDate},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    if (!c.source_bytes.empty())
      WriteFile(dir_.Path(c.source), c.source_bytes);
    WriteFile(dir_.Path(c.output), c.output_bytes);
    const auto time = AgeFile(dir_.Path(c.output));
    // A second name for the output: a replacement would part them.
    const std::string link = dir_.Path(std::string(c.output) + ".link");
    std::error_code no_links;
    std::filesystem::create_hard_link(dir_.Path(c.output), link, no_links);
    const JobResult result = Convert(c.source);
    EXPECT_EQ(c.outcome, result.outcome);
    EXPECT_EQ(nullptr, result.reason);
    if (c.outcome == JobOutcome::kUpToDate) {
      EXPECT_EQ(c.output_bytes, ReadFile(dir_.Path(c.output)));
      EXPECT_EQ(time, std::filesystem::last_write_time(dir_.Path(c.output)));
      if (!no_links) {
        EXPECT_TRUE(std::filesystem::equivalent(dir_.Path(c.output), link));
      }
    } else {
      EXPECT_NE(c.output_bytes, ReadFile(dir_.Path(c.output)));
    }
    std::filesystem::remove(link);
  }
}

TEST_F(OutputRulesTest, FilesOfOneDropNeverTakeEachOthersOutput) {
  WriteFile(dir_.Path("x.otb"), kOtb);
  WriteFile(dir_.Path("x.nol"), Text("not a pixel-text logo, so nothing"));
  std::filesystem::create_directory(dir_.Path("d1"));
  std::filesystem::create_directory(dir_.Path("d2"));
  WriteFile(dir_.Path("d1/x.otb"), kOtb);
  WriteFile(dir_.Path("d2/x.otb"), Bytes{0x00, 8, 2, 1, 0xFF, 0xFF});
  auto claims = std::make_shared<OutputClaims>();
  // The first takes the name; one that gives nothing is numbered but takes
  // no name; later ones are numbered, into the same folder too.
  static const struct {
    const char* source;
    const char* folder;
    JobOutcome outcome;
    const char* output;
    const char* taken;
  } kCases[] = {
      {"x.otb", "", JobOutcome::kWritten, "x.vkt", ""},
      {"x.nol", "", JobOutcome::kNothingWritten, "x (2).vkt", "x.vkt"},
      {"d1/x.otb", "", JobOutcome::kWritten, "d1/x.vkt", ""},
      {"d1/x.otb", ".", JobOutcome::kWritten, "x (2).vkt", "x.vkt"},
      {"d2/x.otb", ".", JobOutcome::kWritten, "x (3).vkt", "x.vkt"},
      {"x.otb", "", JobOutcome::kWritten, "x (4).vkt", "x.vkt"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.source << " into " << c.folder);
    const JobResult result = Convert(c.source, 0, claims, c.folder);
    EXPECT_EQ(c.outcome, result.outcome);
    EXPECT_EQ(std::filesystem::path(dir_.Path(c.output)).lexically_normal(),
              std::filesystem::path(result.output).lexically_normal());
    EXPECT_EQ(
        std::string(c.taken),
        result.taken_output.empty()
            ? std::string()
            : std::filesystem::path(result.taken_output).filename().string());
  }
  EXPECT_EQ(kOtbVkt, ReadFile(dir_.Path("x.vkt")));
  EXPECT_EQ(kOtbVkt, ReadFile(dir_.Path("x (2).vkt")));
  EXPECT_NE(kOtbVkt, ReadFile(dir_.Path("x (3).vkt")));
  // Another drop starts afresh: the same file is simply up to date.
  EXPECT_EQ(JobOutcome::kUpToDate,
            Convert("x.otb", 0, std::make_shared<OutputClaims>()).outcome);
}

TEST_F(OutputRulesTest, NamesOfOneFileCountAsOneOutput) {
  // Outputs that differ only in case are one file where names fold case.
  WriteFile(dir_.Path("Logo.otb"), kOtb);
  WriteFile(dir_.Path("logo.otb"), kOtb);
  auto claims = std::make_shared<OutputClaims>();
  EXPECT_EQ(dir_.Path("Logo.vkt"), Convert("Logo.otb", 0, claims).output);
  EXPECT_EQ(
      NamesIgnoreCase(dir_) ? dir_.Path("logo (2).vkt") : dir_.Path("logo.vkt"),
      Convert("logo.otb", 0, claims).output);

  // A folder reached through a link is the folder itself.
  std::filesystem::create_directory(dir_.Path("real"));
  std::error_code no_links;
  std::filesystem::create_directory_symlink(dir_.Path("real"),
                                            dir_.Path("alias"), no_links);
  if (no_links)
    GTEST_SKIP() << "no links here";
  claims = std::make_shared<OutputClaims>();
  EXPECT_EQ(JobOutcome::kWritten,
            Convert("Logo.otb", 0, claims, "real").outcome);
  const JobResult through_link = Convert("Logo.otb", 0, claims, "alias");
  EXPECT_EQ(std::filesystem::path(dir_.Path("alias/Logo (2).vkt")),
            std::filesystem::path(through_link.output));
  EXPECT_EQ(kOtbVkt, ReadFile(dir_.Path("real/Logo.vkt")));
}

}  // namespace
}  // namespace brassfinch
