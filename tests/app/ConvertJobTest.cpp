// The job that a window runs for each dropped file: which sources count as
// giving nothing, what that leaves behind, and how a job is stopped.

#include "app/ConvertJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/JobReasons.h"
#include "base/PathNames.h"
#include "tests/support/BmpFixtures.h"
#include "tests/support/FileNameCase.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

// A one-bit bitmap file of `width` x `height` with `pixel_bytes` bytes of
// pixel data after its header and palette.
Bytes OneBitBmp(int width, int height, size_t pixel_bytes) {
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bits = 1;
  layout.palette = PaletteBytes({0xFFFFFF, 0});
  Bytes file = MakeBmp(layout);
  file.resize(file.size() + pixel_bytes, 0);
  return file;
}

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// How a source is put in place before the job runs.
enum class Source { kFile, kMissing, kFolder };

struct NothingCase {
  const char* source;
  Source kind;
  Bytes bytes;
  const char* output;
};

// Every way a source can give nothing, for every kind of source.
const NothingCase kNothingCases[] = {
    {"gone.bmp", Source::kMissing, {}, "gone.vkt"},
    {"dir.nol", Source::kFolder, {}, "dir.vkt"},
    // A folder whose name has a dot, and the output beside it.
    {"Holiday.2024", Source::kFolder, {}, "Holiday.vkt"},
    // Opens as a bitmap, but the pixel data is not there.
    {"good.bmp", Source::kFile, OneBitBmp(8, 8, 0), "good.vkt"},
    {"noise.bmp", Source::kFile, Text("BMnot really a bitmap"), "noise.vkt"},
    // Read as a bitmap whatever the window shows.
    {"odd.i61", Source::kFile, Text("not a bitmap"), "odd.vkt"},
    {"photo.jpg", Source::kFile, Bytes{0xFF, 0xD8, 0xFF, 0xE0}, "photo.vkt"},
    {"photo.jpeg", Source::kFile, Bytes{0xFF, 0xD8, 0xFF, 0xE0}, "photo.vkt"},
    {"photo.webp", Source::kFile, Text("RIFF\x10\0\0\0WEBPVP8 "), "photo.vkt"},
    {"README.md", Source::kFile, Text("# Read me\n"), "README.vkt"},
    {"report.pdf", Source::kFile, Text("%PDF-1.4\n"), "report.vkt"},
    // The program's own output dropped back.
    {"song.dat", Source::kFile, HexBytes("02 4A 3A 51 51 D5 B9 94"),
     "song.vkt"},
    {"pic.tiff", Source::kFile, Text("II*"), "pic.vkt"},
    {"cut.otb", Source::kFile, Bytes{0x00, 72, 14, 1, 0xFF}, "cut.vkt"},
    // Wider than the surface.
    {"wide.otb", Source::kFile, Bytes{0x00, 161, 2, 1}, "wide.vkt"},
    // Files that are no OTA bitmap, whatever their name says.
    {"notes.otb", Source::kFile, Text("Meeting notes: slides, coffee\n"),
     "notes.vkt"},
    {"png.otb", Source::kFile,
     HexBytes("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52"), "png.vkt"},
    {"deep.otb", Source::kFile, Bytes{0x00, 8, 1, 8, 0xA5}, "deep.vkt"},
    {"text.nol", Source::kFile, Text("NOL but nothing more"), "text.vkt"},
    {"text.ngg", Source::kFile, Text("NGG"), "text.vkt"},
    // A startup logo whose body holds a name chunk and no picture.
    {"boot.nsl", Source::kFile, HexBytes("4E 53 4C 20 00 06 4E 41 4D 45 00 00"),
     "boot.vkt"},
    {"empty.nsl", Source::kFile, {}, "empty.vkt"},
    // A native file that cannot be read, under another name than its
    // output (in capitals) where names keep their case.
    {"random.VKT", Source::kFile, HexBytes("9C 41 07 E3 5A 00 12"),
     "random.vkt"},
    {"short.VKT", Source::kFile, HexBytes("56 4B 54 20 01 00 00 48 0E 01 FF"),
     "short.vkt"},
    // Ringtone text in which no note is found.
    {"notes.txt", Source::kFile, Text("milk\neggs\nbread\n"), "notes.dat"},
    {"meeting.txt", Source::kFile,
     Text("Agenda: budget, hiring\nTime: 10:00, room 4\n"), "meeting.dat"},
    {"empty.txt", Source::kFile, {}, "empty.dat"},
    {"tune.rtx", Source::kFile, Text("Tune:d=4,o=5,b=63"), "tune.dat"},
    {"header.rtx", Source::kFile, Text("Tune:d=4,o=5,b=100:"), "header.dat"},
    {"png.txt", Source::kFile,
     HexBytes("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52"), "png.dat"},
    // A raw stream in which no song is decoded: the command part ends at
    // once.
    {"raw.rtx", Source::kFile, HexBytes("00"), "raw.dat"},
    // A raw stream cut before its first note: the song's header and name.
    {"cut.rtx", Source::kFile, HexBytes("02 4A 3A 51 51 D5 B9 94"), "cut.dat"},
    {"gone.txt", Source::kMissing, {}, "gone.dat"},
};

class ConvertJobTest : public testing::Test {
 protected:
  JobResult Convert(const std::string& name, JobControl* control = nullptr) {
    JobRequest request;
    request.path = dir_.Path(name);
    request.choice = OutputChoice::StartupGraphic;
    request.stretch = 1;
    return ConvertFile(platform_, request, control);
  }

  // Cases whose source would be its own output are left to the test of
  // that.
  bool SourceIsOutput(const NothingCase& c) {
    return EqualsIgnoringCase(c.source, c.output) && NamesIgnoreCase(dir_);
  }

  void PlaceSource(const NothingCase& c) {
    const std::string path = dir_.Path(c.source);
    std::filesystem::remove_all(path);
    if (c.kind == Source::kFile)
      WriteFile(path, c.bytes);
    else if (c.kind == Source::kFolder)
      std::filesystem::create_directory(path);
  }

  TempDir dir_;
  TestPlatform platform_;
};

TEST_F(ConvertJobTest, SourceThatGivesNothingWritesNothing) {
  for (const NothingCase& c : kNothingCases) {
    SCOPED_TRACE(c.source);
    if (SourceIsOutput(c))
      continue;
    PlaceSource(c);
    std::filesystem::remove(dir_.Path(c.output));
    const std::vector<std::string> entries = dir_.Entries();
    const JobResult result = Convert(c.source);
    EXPECT_EQ(JobOutcome::kNothingWritten, result.outcome);
    EXPECT_EQ(dir_.Path(c.source), result.source);
    EXPECT_EQ(dir_.Path(c.output), result.output);
    EXPECT_NE(nullptr, result.reason);
    EXPECT_FALSE(FileExists(dir_.Path(c.output)));
    EXPECT_EQ(entries, dir_.Entries());
  }
}

TEST_F(ConvertJobTest, SourceThatGivesNothingNeverReplacesAnOutput) {
  Bytes old_output(5000);
  for (size_t i = 0; i < old_output.size(); ++i)
    old_output[i] = static_cast<unsigned char>(i * 7 + 1);
  for (const NothingCase& c : kNothingCases) {
    SCOPED_TRACE(c.source);
    if (SourceIsOutput(c))
      continue;
    PlaceSource(c);
    WriteFile(dir_.Path(c.output), old_output);
    const std::vector<std::string> entries = dir_.Entries();
    const JobResult result = Convert(c.source);
    EXPECT_EQ(JobOutcome::kKept, result.outcome);
    EXPECT_NE(nullptr, result.reason);
    EXPECT_EQ(old_output, ReadFile(dir_.Path(c.output)));
    EXPECT_EQ(entries, dir_.Entries());
  }
  EXPECT_EQ(0, platform_.beeps);
}

TEST_F(ConvertJobTest, DroppedNativeFileThatCannotBeReadStaysAsItWas) {
  static const struct {
    const char* what;
    Bytes bytes;
  } kCases[] = {
      {"random bytes", HexBytes("9C 41 07 E3 5A 00 12 FF FF 80")},
      {"cut short", HexBytes("56 4B 54 20 01 02 00 54 30 01 FF 00 FF")},
      {"empty", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir_.Path("logo.vkt"), c.bytes);
    const JobResult result = Convert("logo.vkt");
    EXPECT_EQ(JobOutcome::kKept, result.outcome);
    EXPECT_EQ(c.bytes, ReadFile(dir_.Path("logo.vkt")));
    EXPECT_EQ(std::vector<std::string>{"logo.vkt"}, dir_.Entries());
  }
}

TEST_F(ConvertJobTest, SourceThatLoadsReplacesTheOutputWhole) {
  static const struct {
    const char* source;
    Bytes bytes;
    const char* output;
    JobDetails::Kind kind;
  } kCases[] = {
      // A startup logo file with a picture in it: a body of 510 bytes,
      // a picture chunk of 504.
      {"boot.nsl",
       [] {
         Bytes file = HexBytes("4E 53 4C 20 01 FE 4E 53 4C 44 01 F8");
         file.resize(file.size() + 504, 0x81);
         return file;
       }(),
       "boot.vkt", JobDetails::Kind::kLogo},
      {"tune.txt", Text("Tune:d=4,o=5,b=63:c,e"), "tune.dat",
       JobDetails::Kind::kTone},
      {"small.otb", Bytes{0x00, 8, 1, 1, 0xA5}, "small.vkt",
       JobDetails::Kind::kLogo},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    WriteFile(dir_.Path(c.source), c.bytes);
    WriteFile(dir_.Path(c.output), Text("an older and much longer output"));
    const JobResult result = Convert(c.source);
    EXPECT_EQ(JobOutcome::kWritten, result.outcome);
    EXPECT_EQ(nullptr, result.reason);
    EXPECT_EQ(c.kind, result.details.kind);
    const Bytes written = ReadFile(dir_.Path(c.output));
    EXPECT_FALSE(written.empty());
    EXPECT_NE(Text("an older and much longer output"), written);
  }
}

TEST_F(ConvertJobTest, ProtectedOutputAndNamesWithoutRoomAreReported) {
  WriteFile(dir_.Path("small.otb"), Bytes{0x00, 8, 1, 1, 0xA5});
  WriteFile(dir_.Path("small.vkt"), Text("keep"));
  MakeReadOnly(dir_.Path("small.vkt"));
  JobResult result = Convert("small.otb");
  EXPECT_EQ(JobOutcome::kProtected, result.outcome);
  EXPECT_NE(nullptr, result.reason);
  EXPECT_EQ(Text("keep"), ReadFile(dir_.Path("small.vkt")));

  WriteFile(dir_.Path("plain"), Text("x"));
  result = Convert("plain");
  EXPECT_EQ(JobOutcome::kSkipped, result.outcome);
  EXPECT_EQ("", result.output);
  EXPECT_NE(nullptr, result.reason);

  // ".vkt" would make the output longer than the platform allows.
  const std::string path = dir_.Path("a.b");
  WriteFile(path, Text("x"));
  platform_.path_style =
      std::make_unique<PathStyle>(PathStyle{false, path.size() + 1});
  result = Convert("a.b");
  EXPECT_EQ(JobOutcome::kSkipped, result.outcome);
  EXPECT_FALSE(FileExists(dir_.Path("a.vkt")));
}

TEST_F(ConvertJobTest, OutputFolderTakesTheOutputUnderTheSourcesName) {
  std::filesystem::create_directory(dir_.Path("in"));
  std::filesystem::create_directory(dir_.Path("out"));
  WriteFile(dir_.Path("in/small.otb"), Bytes{0x00, 8, 1, 1, 0xA5});
  WriteFile(dir_.Path("in/tune.txt"), Text("Tune:d=4,o=5,b=63:c,e"));
  WriteFile(dir_.Path("in/broken.bmp"), Text("BMnot really a bitmap"));
  WriteFile(dir_.Path("out/broken.vkt"), Text("an earlier output"));
  WriteFile(dir_.Path("out/locked.vkt"), Text("keep"));
  MakeReadOnly(dir_.Path("out/locked.vkt"));
  WriteFile(dir_.Path("in/locked.otb"), Bytes{0x00, 8, 1, 1, 0xA5});
  static const struct {
    const char* source;
    JobOutcome outcome;
    const char* output;
  } kCases[] = {
      {"in/small.otb", JobOutcome::kWritten, "out/small.vkt"},
      {"in/tune.txt", JobOutcome::kWritten, "out/tune.dat"},
      // Nothing read: the output in the folder is not replaced either.
      {"in/broken.bmp", JobOutcome::kKept, "out/broken.vkt"},
      {"in/locked.otb", JobOutcome::kProtected, "out/locked.vkt"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    JobRequest request;
    request.path = dir_.Path(c.source);
    request.output_folder = dir_.Path("out");
    const JobResult result = ConvertFile(platform_, request, nullptr);
    EXPECT_EQ(c.outcome, result.outcome);
    // "/" in the expected path, the system's separator in the output.
    EXPECT_EQ(std::filesystem::path(dir_.Path(c.output)).lexically_normal(),
              std::filesystem::path(result.output).lexically_normal());
  }
  EXPECT_EQ(Text("an earlier output"), ReadFile(dir_.Path("out/broken.vkt")));
  EXPECT_EQ(Text("keep"), ReadFile(dir_.Path("out/locked.vkt")));
  EXPECT_FALSE(ReadFile(dir_.Path("out/tune.dat")).empty());
  // Nothing was written beside the sources.
  EXPECT_EQ((std::vector<std::string>{"broken.bmp", "locked.otb", "small.otb",
                                      "tune.txt"}),
            [&] {
              std::vector<std::string> names;
              for (const auto& entry :
                   std::filesystem::directory_iterator(dir_.Path("in")))
                names.push_back(entry.path().filename().string());
              std::sort(names.begin(), names.end());
              return names;
            }());

  // The limit on a name's length holds for the path in the folder.
  platform_.path_style = std::make_unique<PathStyle>(
      PathStyle{false, dir_.Path("in/small.vkt").size()});
  JobRequest request;
  request.path = dir_.Path("in/small.otb");
  request.output_folder = dir_.Path("out/deeper");
  const JobResult result = ConvertFile(platform_, request, nullptr);
  EXPECT_EQ(JobOutcome::kSkipped, result.outcome);
  EXPECT_NE(nullptr, result.reason);
}

// Asks the job to stop once it has reported `stop_after` times.
class StoppingControl : public JobControl {
 public:
  explicit StoppingControl(int stop_after) : stop_after_(stop_after) {}
  void ReportProgress(uint64_t done, uint64_t total) override {
    ++reports;
    last_done = done;
    last_total = total;
  }
  int StopRequested() const override { return reports >= stop_after_; }

  int reports = 0;
  uint64_t last_done = 0;
  uint64_t last_total = 0;

 private:
  int stop_after_;
};

// A one-bit bitmap of 4,000 x 4,000 pixels, all background: large enough
// to be drawn in many blocks of rows.
void WriteLargeBitmap(const std::string& path) {
  constexpr int kSide = 4000;
  WriteFile(path, OneBitBmp(kSide, kSide,
                            static_cast<size_t>(kSide + 31) / 32 * 4 * kSide));
}

TEST_F(ConvertJobTest, StopBetweenBlocksLeavesTheOldOutputAndNoTemporary) {
  WriteLargeBitmap(dir_.Path("large.bmp"));
  for (int stretch : {0, 1}) {
    SCOPED_TRACE(stretch);
    WriteFile(dir_.Path("large.vkt"), Text("the old output"));
    StoppingControl control(2);
    JobRequest request;
    request.path = dir_.Path("large.bmp");
    request.stretch = stretch;
    const JobResult result = ConvertFile(platform_, request, &control);
    EXPECT_EQ(JobOutcome::kStopped, result.outcome);
    EXPECT_NE(nullptr, result.reason);
    EXPECT_EQ(2, control.reports);
    EXPECT_EQ(4000u, control.last_total);
    EXPECT_LT(control.last_done, 4000u);
    EXPECT_EQ(Text("the old output"), ReadFile(dir_.Path("large.vkt")));
    EXPECT_EQ((std::vector<std::string>{"large.bmp", "large.vkt"}),
              dir_.Entries());
  }
  // Where no output was, none is made.
  std::filesystem::remove(dir_.Path("large.vkt"));
  StoppingControl control(1);
  JobRequest request;
  request.path = dir_.Path("large.bmp");
  EXPECT_EQ(JobOutcome::kStopped,
            ConvertFile(platform_, request, &control).outcome);
  EXPECT_EQ(std::vector<std::string>{"large.bmp"}, dir_.Entries());
}

TEST_F(ConvertJobTest, UnstoppedLargePictureReportsEveryRow) {
  WriteLargeBitmap(dir_.Path("large.bmp"));
  StoppingControl control(1 << 30);
  JobRequest request;
  request.path = dir_.Path("large.bmp");
  EXPECT_EQ(JobOutcome::kWritten,
            ConvertFile(platform_, request, &control).outcome);
  EXPECT_GT(control.reports, 2);
  EXPECT_EQ(4000u, control.last_total);
}

TEST(ReadJobSettingsTest, ThePictureRowGivesTheRendering) {
  static const struct {
    std::vector<int> checked;
    RenderMode mode;
    Placement placement;
    bool invert;
  } kCases[] = {
      {{}, RenderMode::kThreshold, Placement::kStretch, false},
      {{kIdRenderThreshold, kIdPlaceStretch},
       RenderMode::kThreshold,
       Placement::kStretch,
       false},
      {{kIdRenderFloyd, kIdPlaceFit},
       RenderMode::kFloyd,
       Placement::kFit,
       false},
      {{kIdRenderAtkinson, kIdPlaceFill, kIdInvert},
       RenderMode::kAtkinson,
       Placement::kFill,
       true},
      {{kIdRenderOrdered, kIdInvert},
       RenderMode::kOrdered,
       Placement::kStretch,
       true},
  };
  TestPlatform platform;
  for (const auto& c : kCases) {
    FakeWindow window(platform);
    for (int id : c.checked)
      window.checked[id] = 1;
    const JobRequest request = ReadJobSettings(window);
    EXPECT_EQ(c.mode, request.render.mode);
    EXPECT_EQ(c.placement, request.render.placement);
    EXPECT_EQ(c.invert, request.render.invert);
    EXPECT_EQ(kDefaultThreshold, request.render.threshold);
  }
}

TEST(ReadJobSettingsTest, LaterRadioButtonsOverrideEarlierOnes) {
  static const struct {
    std::vector<int> checked;
    OutputChoice choice;
    int stretch;
  } kCases[] = {
      {{kIdAuto}, OutputChoice::Auto, 0},
      {{kIdGroupGraphic}, OutputChoice::GroupGraphic, 0},
      {{kIdLogo3210, kIdStretchToFit}, OutputChoice::Logo3210, 1},
      {{kIdStartupGraphic}, OutputChoice::StartupGraphic, 0},
      {{kIdGroupGraphic, kIdStartupGraphic}, OutputChoice::StartupGraphic, 0},
      {{}, OutputChoice::Auto, 0},
  };
  TestPlatform platform;
  for (const auto& c : kCases) {
    FakeWindow window(platform);
    window.checked.clear();
    for (int id : c.checked)
      window.checked[id] = 1;
    const JobRequest request = ReadJobSettings(window);
    EXPECT_EQ(c.choice, request.choice);
    EXPECT_EQ(c.stretch, request.stretch);
    EXPECT_EQ("", request.path);
  }
}

// The platform of a disk that is full: every write fails, and says so.
class FullDiskPlatform : public TestPlatform {
 public:
  FullDiskPlatform() { write_budget = 0; }
  FileFault LastFault() const override { return FileFault::kDiskFull; }
};

// A result's reason names the cause the system gave, the same words on
// every platform.
TEST_F(ConvertJobTest, ReasonsNameTheCause) {
  const std::string long_name = std::string(300, 'x') + ".otb";
  const Bytes bitmap = OneBitBmp(8, 8, 32);
  static const struct {
    const char* label;
    std::string source;
    Source kind;
    const char* output_folder;  // a folder placed where the output goes
    bool read_only_output;
    const char* reason;
    JobOutcome outcome;
  } kCases[] = {
      {"missing", "gone.bmp", Source::kMissing, nullptr, false,
       kReasonNoSuchFile, JobOutcome::kNothingWritten},
      {"a folder", "dir.nol", Source::kFolder, nullptr, false, kReasonFolder,
       JobOutcome::kNothingWritten},
      {"a tune's folder", "dir.rtx", Source::kFolder, nullptr, false,
       kReasonFolder, JobOutcome::kNothingWritten},
      {"unknown type", "notes.doc", Source::kFile, nullptr, false,
       kReasonUnknownType, JobOutcome::kNothingWritten},
      {"output is a folder", "pic.bmp", Source::kFile, "pic.vkt", false,
       kReasonOutputIsFolder, JobOutcome::kProtected},
      {"output is read-only", "ro.bmp", Source::kFile, nullptr, true,
       kReasonOutputReadOnly, JobOutcome::kProtected},
#ifndef _WIN32
      // No file system takes a 300-byte name, so none is placed.
      {"name too long", long_name, Source::kMissing, nullptr, false,
       kReasonNameTooLong, JobOutcome::kNothingWritten},
#endif
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    if (c.kind == Source::kFile)
      WriteFile(dir_.Path(c.source), bitmap);
    else if (c.kind == Source::kFolder)
      std::filesystem::create_directory(dir_.Path(c.source));
    if (c.output_folder)
      std::filesystem::create_directory(dir_.Path(c.output_folder));
    std::string output = dir_.Path(c.source);
    output.replace(output.rfind('.'), std::string::npos, ".vkt");
    if (c.read_only_output) {
      WriteFile(output, std::string("old"));
      std::filesystem::permissions(output, std::filesystem::perms::owner_read);
    }
    const JobResult result = Convert(c.source);
    EXPECT_EQ(c.outcome, result.outcome);
    ASSERT_NE(nullptr, result.reason);
    EXPECT_STREQ(c.reason, result.reason);
    if (c.read_only_output) {
      std::filesystem::permissions(output, std::filesystem::perms::owner_all);
    }
  }
  // A full disk: the logo is not written, and the line says why.
  WriteFile(dir_.Path("full.bmp"), bitmap);
  FullDiskPlatform full;
  JobRequest request;
  request.path = dir_.Path("full.bmp");
  const JobResult result = ConvertFile(full, request, nullptr);
  EXPECT_EQ(JobOutcome::kNotWritten, result.outcome);
  EXPECT_STREQ(kReasonDiskFull, result.reason);
}

}  // namespace
}  // namespace brassfinch
