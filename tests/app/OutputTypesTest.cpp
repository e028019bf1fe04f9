// Jobs that write the type asked for, and "Save as..." of what a job wrote:
// every logo type from a logo source, every tune type from a tune source,
// MIDI files among the tune sources, and refusals that leave files alone.

#include "app/OutputTypes.h"

#include <gtest/gtest.h>

#include <string>

#include "app/ConvertJob.h"
#include "base/JobReasons.h"
#include "ringtone/Tone.h"
#include "testing/Fixtures.h"
#include "tests/support/PictureChecks.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

// A one-note MIDI file: format 0, 96 ticks a quarter, a quarter C of
// octave 4.
Bytes OneNoteMidi() {
  // The track length of 11 is 4 bytes of note on, 3 of note off and 4 of end of track, so a change
  // to the events must change it too. The delta 0x60 is 96 ticks, one quarter here; the note off
  // carries no status byte and relies on velocity 0 under the running 0x90.
  return {'M',  'T',  'h',  'd', 0, 0, 0, 6,  0,    0,    0,  1,   0, 96,
          'M',  'T',  'r',  'k', 0, 0, 0, 11, 0x00, 0x90, 60, 100,  // note on
          0x60, 60,   0,  // a quarter later, off by running status
          0x00, 0xFF, 0x2F, 0x00};
}

TEST(OutputTypesTest, TypesByName) {
  static const struct {
    // Upper case and a leading dot are accepted as well: "OTB" and ".nol" each find their row as
    // the plain names do.
    const char* name;
    const char* extension;
    bool logo;
  } kNames[] = {
      {"vkt", ".vkt", true},  {"OTB", ".otb", true},  {".nol", ".nol", true},
      {"ngg", ".ngg", true},  {"nsl", ".nsl", true},  {"png", ".png", true},
      {"bmp", ".bmp", true},  {"dat", ".dat", false}, {"txt", ".txt", false},
      {"mid", ".mid", false}, {"wav", ".wav", false}};
  for (const auto& c : kNames) {
    SCOPED_TRACE(c.name);
    const OutputTypeRow* row = FindOutputType(c.name);
    ASSERT_NE(nullptr, row);
    EXPECT_STREQ(c.extension, row->extension);
    EXPECT_EQ(c.logo, row->logo);
  }
  // A type that is not written, an empty name and a dot with nothing after it all give null, so a
  // caller must test the result before reading the row.
  EXPECT_EQ(nullptr, FindOutputType("jpg"));
  EXPECT_EQ(nullptr, FindOutputType(""));
  EXPECT_EQ(nullptr, FindOutputType("."));
}

TEST(OutputTypesTest, LogoJobWritesTheTypeAskedForBesideTheSource) {
  TestPlatform platform;
  TempDir dir;
  const std::string source = dir.Path("logo.ngg");
  WriteFile(source, MakePixelText(true));
  for (const char* name : {"vkt", "otb", "nol", "ngg", "png", "bmp"}) {
    SCOPED_TRACE(name);
    // PNG depends on the system's picture support, so a build without it has no such output to
    // check.
    if (std::string(name) == "png" && !BRASSFINCH_SYSTEM_PICTURES)
      continue;
    JobRequest request;
    request.path = source;
    request.output_type = FindOutputType(name)->type;
    const JobResult result = ConvertFile(platform, request, nullptr);
    if (std::string(name) == "ngg") {
      // The source would be its own output: it is left as it is.
      EXPECT_EQ(JobOutcome::kSkipped, result.outcome);
      EXPECT_STREQ(kReasonOutputIsSource, result.reason);
      EXPECT_EQ(MakePixelText(true), ReadFile(source));
      continue;
    }
    EXPECT_EQ(dir.Path(std::string("logo.") + name), result.output);
    ASSERT_EQ(JobOutcome::kWritten, result.outcome) << result.reason;
    LogoCanvas back;
    // The formats differ in layout, so the output is read back through the canvas and judged by
    // its pixels instead of its bytes.
    ASSERT_EQ(1, back.LoadLogoFile(platform, result.output.c_str(), 0,
                                   OutputChoice::GroupGraphic));
    EXPECT_EQ(72, back.logical_width());
    EXPECT_EQ(14, back.logical_height());
    // Compares all 72 x 14 = 1,008 pixels with those the job reported; the assertion ends the test
    // at the first that differs, so one bad file does not print a thousand failures.
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 72; ++x)
        ASSERT_EQ(result.details.logo.Pixel(x, y), back.GetPixel(x, y));
  }
}

TEST(OutputTypesTest, LogoTheTypeCannotHoldLeavesTheFileThere) {
  TestPlatform platform;
  TempDir dir;
  const std::string source = dir.Path("logo.nol");
  WriteFile(source, MakePixelText(false));
  // An old file under the requested name lets the test tell a refusal from a write: its text must
  // still be there afterwards.
  WriteFile(dir.Path("logo.nsl"), std::string("older"));
  JobRequest request;
  request.path = source;
  request.output_type = OutputType::kNsl;
  const JobResult result = ConvertFile(platform, request, nullptr);
  EXPECT_EQ(JobOutcome::kNotWritten, result.outcome);
  EXPECT_STREQ(kReasonStartupOnly, result.reason);
  const Bytes kept = ReadFile(dir.Path("logo.nsl"));
  EXPECT_EQ("older", std::string(kept.begin(), kept.end()));

  // The request still asks for NSL. With no old file there, the refusal must not leave a new one
  // behind.
  request.path = dir.Path("other.nol");
  WriteFile(request.path, MakePixelText(false));
  EXPECT_EQ(JobOutcome::kNotWritten,
            ConvertFile(platform, request, nullptr).outcome);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("other.nsl")));
}

TEST(OutputTypesTest, ToneJobWritesEveryTuneTypeFromTheStream) {
  TestPlatform platform;
  TempDir dir;
  const std::string source = dir.Path("tune.rtx");
  WriteFile(source, MakeTuneText());
  JobRequest request;
  request.path = source;
  // No type is set, so the tune takes its default, a .dat file beside the source.
  const JobResult dat = ConvertFile(platform, request, nullptr);
  ASSERT_EQ(JobOutcome::kWritten, dat.outcome);
  const Bytes stream = ReadFile(dir.Path("tune.dat"));

  request.output_type = OutputType::kTxt;
  const JobResult text = ConvertFile(platform, request, nullptr);
  ASSERT_EQ(JobOutcome::kWritten, text.outcome);
  EXPECT_EQ(dir.Path("tune.txt"), text.output);
  // The text converts to the very same stream.
  request.path = dir.Path("tune.txt");
  // An unset type brings back the .dat default. The separate folder matters: tune.dat beside the
  // text already holds this stream, and a job that finds its own conversion there reports
  // kUpToDate instead of kWritten.
  request.output_type.reset();
  request.output_folder = dir.Path("again");
  std::filesystem::create_directory(request.output_folder);
  ASSERT_EQ(JobOutcome::kWritten,
            ConvertFile(platform, request, nullptr).outcome);
  EXPECT_EQ(stream, ReadFile(dir.Path("again/tune.dat")));

  request.path = source;
  request.output_folder.clear();
  for (OutputType type : {OutputType::kMid, OutputType::kWav}) {
    request.output_type = type;
    const JobResult result = ConvertFile(platform, request, nullptr);
    ASSERT_EQ(JobOutcome::kWritten, result.outcome);
    const Bytes bytes = ReadFile(result.output);
    // Needed before the four-byte range below, which would run past the end of a shorter file.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(type == OutputType::kMid ? "MThd" : "RIFF",
              std::string(bytes.begin(), bytes.begin() + 4));
  }
}

TEST(OutputTypesTest, MidiSourceConvertsLikeRingtoneText) {
  TestPlatform platform;
  TempDir dir;
  // A short lower-case extension and a long upper-case one must both be taken for tunes.
  for (const char* name : {"song.mid", "SONG2.MIDI"}) {
    SCOPED_TRACE(name);
    WriteFile(dir.Path(name), OneNoteMidi());
    EXPECT_EQ(1, IsToneSource(platform.Paths(), dir.Path(name).c_str()));
    JobRequest request;
    request.path = dir.Path(name);
    const JobResult result = ConvertFile(platform, request, nullptr);
    ASSERT_EQ(JobOutcome::kWritten, result.outcome) << result.reason;
    EXPECT_EQ(".dat", result.output.substr(result.output.size() - 4));
    EXPECT_EQ(1, result.details.tone.notes);
  }
  // A MIDI file without notes is refused with its reason.
  WriteFile(dir.Path("empty.mid"),
            Bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 0, 96}));
  JobRequest request;
  request.path = dir.Path("empty.mid");
  const JobResult result = ConvertFile(platform, request, nullptr);
  // The file is a bare 14-byte header that announces zero tracks. The outcome is only required not
  // to be kWritten; the reason is what pins the refusal down.
  EXPECT_NE(JobOutcome::kWritten, result.outcome);
  EXPECT_STREQ(kReasonNoMidiNotes, result.reason);
}

TEST(OutputTypesTest, SaveAsWritesWhatTheJobWroteInAnyTypeItHolds) {
  TestPlatform platform;
  TempDir dir;
  WriteFile(dir.Path("logo.nol"), MakePixelText(false));
  JobRequest request;
  request.path = dir.Path("logo.nol");
  const JobResult logo = ConvertFile(platform, request, nullptr);
  ASSERT_EQ(JobOutcome::kWritten, logo.outcome);
  const std::vector<OutputType> types = SaveTypesFor(logo.details);
  // A network logo is no startup logo.
  EXPECT_EQ(types.end(),
            std::find(types.begin(), types.end(), OutputType::kNsl));
  EXPECT_NE(types.end(),
            std::find(types.begin(), types.end(), OutputType::kOtb));
  EXPECT_EQ(types.end(),
            std::find(types.begin(), types.end(), OutputType::kDat));

  // The saved copy takes its network code from these settings: 244 and 91 turn up as bytes 6 and 8
  // of the file.
  OutputSettings settings;
  settings.network = NetworkCode{244, 91};
  ASSERT_EQ(1, SaveOutputAs(platform, logo.details, OutputType::kNol, settings,
                            dir.Path("copy.nol"), nullptr));
  const Bytes copy = ReadFile(dir.Path("copy.nol"));
  ASSERT_EQ(1028u, copy.size());
  EXPECT_EQ(244, copy[6]);
  EXPECT_EQ(91, copy[8]);

  JobControl control;
  // A logo cannot be saved as a tune: the call returns 0, leaves no file and puts its reason in
  // the control, which is why this call passes one where the successful ones pass null.
  EXPECT_EQ(0, SaveOutputAs(platform, logo.details, OutputType::kTxt,
                            OutputSettings(), dir.Path("logo.txt"), &control));
  EXPECT_STREQ(kReasonOtherKind, control.reason());
  EXPECT_FALSE(std::filesystem::exists(dir.Path("logo.txt")));

  WriteFile(dir.Path("tune.txt"), MakeTuneText());
  request.path = dir.Path("tune.txt");
  const JobResult tune = ConvertFile(platform, request, nullptr);
  EXPECT_EQ(4u, SaveTypesFor(tune.details).size());
  ASSERT_EQ(1, SaveOutputAs(platform, tune.details, OutputType::kDat,
                            OutputSettings(), dir.Path("saved.dat"), nullptr));
  // Saving works from the details the job returned and must give the same bytes the job itself
  // wrote to tune.dat.
  EXPECT_EQ(ReadFile(dir.Path("tune.dat")), ReadFile(dir.Path("saved.dat")));
}

}  // namespace
}  // namespace brassfinch
