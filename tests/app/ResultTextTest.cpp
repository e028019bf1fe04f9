/*
 * Checks the wording of the lines shown for finished jobs, running drops and their summaries, and
 * the details those lines are built from. No file is converted: LogoOf and ToneOf fill JobDetails
 * from a canvas or a parsed tune, a test puts them into a JobResult by hand, and DescribeResult
 * turns that into text under a given path style. Further tests take the parts on their own:
 * quoting of names, the shared folder prefix, number grouping, and the copying of canvas and tune
 * into details. The tests share only these helpers and two constant path styles, so they can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/JobRequest.h"
#include "app/ResultText.h"
#include "base/JobReasons.h"
#include "logo/LogoCanvas.h"
#include "ringtone/Tone.h"

namespace brassfinch {
namespace {

// The style decides how a path is split: under kWindows "D:\logos\g.OTB" is shown as "g.OTB",
// while under kPosix a backslash belongs to the name.
constexpr PathStyle kPosix = {false, 0};
constexpr PathStyle kWindows = {true, 259};

// Builds the details of a blank logo; the lines tested with it show only its kind and size, so no
// pixel is set.
JobDetails LogoOf(LogoKind kind, int32_t width, int32_t height) {
  LogoCanvas canvas;
  canvas.SetLogicalSize(width, height);
  canvas.set_kind(kind);
  JobDetails details;
  // Set by hand, because FillLogoDetails is given only the logo part and cannot mark which part of
  // the details is in use.
  details.kind = JobDetails::Kind::kLogo;
  FillLogoDetails(canvas, &details.logo);
  return details;
}

// The byte count is passed in, not measured, so a row can pick the number its line shows and reach
// the singular "1 byte". An empty text gives a tune of no notes.
JobDetails ToneOf(const char* text, size_t bytes, const char* note = nullptr) {
  Tone tone;
  tone.ParseToneText(text);
  JobDetails details;
  details.kind = JobDetails::Kind::kTone;
  FillToneDetails(tone, nullptr, bytes, &details.tone);
  details.note = note;
  return details;
}

TEST(ResultTextTest, OneLinePerOutcome) {
  static const struct {
    const char* label;
    PathStyle style;
    const char* source;
    // Empty for skipped jobs, whose lines name the source alone.
    const char* output;
    JobOutcome outcome;
    // May be null. The line then supplies its own words: "nothing read" for a kept output, no "."
    // in the name for a skipped source. kReasonOutputNotWritten adds no bracket either, since it
    // would only repeat the line, whereas kReasonDiskFull is shown as "(disk full)".
    const char* reason;
    // Shown only after kWritten and kUpToDate. Several refused rows carry a logo or tune all the
    // same, to prove that their lines leave it out.
    JobDetails details;
    const char* line;
  } kCases[] = {
      {"startup logo written", kPosix, "/home/a/shop.bmp", "/home/a/shop.vkt",
       JobOutcome::kWritten, nullptr, LogoOf(LogoKind::Startup, 84, 48),
       "shop.bmp: shop.vkt written, startup graphic 84 \xC3\x97 48"},
      {"group graphic on Windows", kWindows, "D:\\logos\\g.OTB",
       "D:\\logos\\g.vkt", JobOutcome::kWritten, nullptr,
       LogoOf(LogoKind::Group, 72, 14),
       "g.OTB: g.vkt written, group graphic 72 \xC3\x97 14"},
      {"3210 logo", kPosix, "l.nol", "l.vkt", JobOutcome::kWritten, nullptr,
       LogoOf(LogoKind::Logo3210, 72, 28),
       "l.nol: l.vkt written, 3210 logo 72 \xC3\x97 28"},
      {"network logo", kPosix, "n.vkt", "n.vkt", JobOutcome::kWritten, nullptr,
       LogoOf(LogoKind::Network, 72, 14),
       "n.vkt: n.vkt written, network logo 72 \xC3\x97 14"},
      {"tune", kPosix, "/t/tune.rtx", "/t/tune.dat", JobOutcome::kWritten,
       nullptr, ToneOf("Tune:d=4,o=5,b=63:c,d,e", 12),
       "tune.rtx: tune.dat written, Tune: 3 notes, 12 bytes"},
      {"one note, one byte", kPosix, "a.txt", "a.dat", JobOutcome::kWritten,
       nullptr, ToneOf("A:d=4,o=5,b=63:c", 1),
       "a.txt: a.dat written, A: 1 note, 1 byte"},
      {"tune cut at 1,024 bytes", kPosix, "long.txt", "long.dat",
       JobOutcome::kWritten, nullptr,
       ToneOf("Long:d=4,o=5,b=63:c,d", 9, kNoteTextCut),
       "long.txt: long.dat written, Long: 2 notes, 9 bytes (text longer than "
       "1,024 bytes, only the start read)"},
      {"nothing where none was", kPosix, "/p/pic.jpg", "/p/pic.vkt",
       JobOutcome::kNothingWritten, "JPEG pictures are not read",
       LogoOf(LogoKind::Network, 84, 48),
       "pic.jpg: not converted, JPEG pictures are not read; nothing written"},
      {"no tune where none was", kPosix, "notes.txt", "notes.dat",
       JobOutcome::kNothingWritten, kReasonNoTune, ToneOf("", 0),
       "notes.txt: not converted, no tune in the text; nothing written"},
      {"same logo there", kPosix, "/l/logo.bmp", "/l/logo.vkt",
       JobOutcome::kUpToDate, nullptr, LogoOf(LogoKind::Network, 72, 14),
       "logo.bmp: logo.vkt already up to date, network logo 72 \xC3\x97 14"},
      {"an earlier file's name", kPosix, "/l/x.png", "/l/x (2).vkt",
       JobOutcome::kWritten, nullptr, LogoOf(LogoKind::Network, 72, 14),
       "x.png: x (2).vkt written (x.vkt is an earlier file's output), "
       "network logo 72 \xC3\x97 14"},
      {"broken tune, old output kept", kPosix, "song.rtx", "song.dat",
       JobOutcome::kKept, kReasonPartialKept, ToneOf("S:d=4,o=5,b=63:c", 1),
       "song.rtx: not converted, the song breaks off partway; old song.dat "
       "kept"},
      {"old output kept", kPosix, "/l/logo.vkt", "/l/logo.vkt",
       JobOutcome::kKept, kReasonCutShort, LogoOf(LogoKind::Network, 84, 48),
       "logo.vkt: not converted, cut short; old logo.vkt kept"},
      {"kept without a reason", kPosix, "x.ngg", "x.vkt", JobOutcome::kKept,
       nullptr, JobDetails(),
       "x.ngg: not converted, nothing read; old x.vkt "
       "kept"},
      {"read-only output", kPosix, "s.bmp", "s.vkt", JobOutcome::kProtected,
       kReasonOutputReadOnly, LogoOf(LogoKind::Startup, 84, 48),
       "s.bmp: not converted, the output is read-only; s.vkt left as it was"},
      {"unknown type", kPosix, "/d/notes.doc", "/d/notes.vkt",
       JobOutcome::kNothingWritten, kReasonUnknownType,
       LogoOf(LogoKind::Network, 84, 48),
       "notes.doc: not converted, unknown type \".doc\"; nothing written"},
      {"unknown type, odd extension", kPosix, "x.a\tb", "x.vkt",
       JobOutcome::kNothingWritten, kReasonUnknownType,
       LogoOf(LogoKind::Network, 84, 48),
       "\"x.a\\tb\": not converted, unknown type \".a\\tb\"; nothing "
       "written"},
      {"write failed", kPosix, "s.bmp", "s.vkt", JobOutcome::kNotWritten,
       kReasonDiskFull, LogoOf(LogoKind::Startup, 84, 48),
       "s.bmp: s.vkt could not be written (disk full); the old one, "
       "if any, is as it was"},
      {"write failed, no cause known", kPosix, "s.bmp", "s.vkt",
       JobOutcome::kNotWritten, kReasonOutputNotWritten, JobDetails(),
       "s.bmp: s.vkt could not be written; the old one, if any, is as it "
       "was"},
      {"no extension", kPosix, "/home/a/README", "", JobOutcome::kSkipped,
       nullptr, JobDetails(), "README: ignored, no \".\" in the name"},
      {"name too long", kWindows, "C:\\x\\long.b", "", JobOutcome::kSkipped,
       "name too long for the platform", JobDetails(),
       "long.b: ignored, name too long for the platform"},
      {"stopped", kPosix, "big.bmp", "big.vkt", JobOutcome::kStopped, nullptr,
       JobDetails(), "big.bmp: stopped; big.vkt left as it was"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    JobResult result;
    result.source = c.source;
    result.output = c.output;
    result.outcome = c.outcome;
    result.reason = c.reason;
    result.details = c.details;
    // Only the row with a numbered output gets a taken name; in the others it stays empty and the
    // line must have no "earlier file's output" bracket.
    if (std::string(c.output).find(" (2)") != std::string::npos)
      result.taken_output = "/l/x.vkt";
    EXPECT_EQ(c.line, DescribeResult(c.style, result));
  }
}

// A name stays one line and its end is always plain: quoted with C's
// escapes whenever it holds a control character, bytes that are no UTF-8,
// ": " or a leading quote; as it is otherwise, other scripts included.
TEST(ResultTextTest, ShownNameQuotesOnlyWhatNeedsIt) {
  // Escaped bytes become three octal digits, so 0xE9 is \351. The pair C2 85 is valid UTF-8 but
  // encodes a control character, so both bytes are escaped. A colon without a space, an inner
  // quote or a backslash does not call for quoting by itself; once a name is quoted for another
  // reason, its quotes and backslashes are escaped too, as in the row with t: "x"\y.
  static const struct {
    const char* name;
    const char* shown;
  } kCases[] = {
      {"shop.bmp", "shop.bmp"},
      {"a logo \xE2\x80\x94 \xD0\xBB\xD0\xBE\xD0\xB3.bmp",
       "a logo \xE2\x80\x94 \xD0\xBB\xD0\xBE\xD0\xB3.bmp"},
      {"a:b.bmp", "a:b.bmp"},
      {"say \"hi\".bmp", "say \"hi\".bmp"},
      {"back\\slash.bmp", "back\\slash.bmp"},
      {"a\nb.bmp", "\"a\\nb.bmp\""},
      {"tab\t.bmp", "\"tab\\t.bmp\""},
      {"t: x.txt", "\"t: x.txt\""},
      {"\"q.bmp", "\"\\\"q.bmp\""},
      {"t: \"x\"\\y", "\"t: \\\"x\\\"\\\\y\""},
      {"latin\xE9.bmp", "\"latin\\351.bmp\""},
      {"cut\xC3", "\"cut\\303\""},
      {"c1\xC2\x85.bmp", "\"c1\\302\\205.bmp\""},
      {"del\x7F", "\"del\\177\""},
      {"esc\x1B", "\"esc\\033\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.shown, ShownName(c.name));
  }
}

// The command line names files by the paths it was given.
TEST(ResultTextTest, PathsAsGiven) {
  JobResult result;
  result.source = "in/a\nb.txt";
  result.output = "out/a\nb.dat";
  result.outcome = JobOutcome::kKept;
  result.reason = kReasonNoTune;
  // The folder and the name are quoted together, as one string, when the path is shown as given.
  // The default form below drops the folder first and quotes what remains.
  EXPECT_EQ(
      "\"in/a\\nb.txt\": not converted, no tune in the text; old "
      "\"out/a\\nb.dat\" kept",
      DescribeResult(kPosix, result, NameForm::kPathAsGiven));
  EXPECT_EQ(
      "\"a\\nb.txt\": not converted, no tune in the text; old "
      "\"a\\nb.dat\" kept",
      DescribeResult(kPosix, result));
}

// A window's line leaves out the folder its drop's files share: a name
// alone for files of one folder, the path from the shared folder on for
// files of several, the whole path when only the root is shared.
TEST(ResultTextTest, LinesLeaveOutTheFolderADropShares) {
  static const struct {
    PathStyle style;
    std::vector<std::string> paths;
    // Counts the characters to leave out, the last separator included: "/in/a/" is 6. The cut
    // falls only after a separator, so "/in/ab.bmp" and "/in/a.bmp" share 4 characters, not 5. A
    // root alone, "/" or "C:\", counts as 0, as does an empty list.
    size_t shared;
  } kCases[] = {
      {kPosix, {"/in/a/x.bmp", "/in/b/y.bmp"}, 4},
      {kPosix, {"/in/a/x.bmp", "/in/a/y.bmp"}, 6},
      {kPosix, {"/in/a/x.bmp"}, 6},
      {kPosix, {"/in/ab.bmp", "/in/a.bmp"}, 4},
      {kPosix, {"/in/a/x.bmp", "/in/x.bmp"}, 4},
      {kPosix, {"/in/x.bmp", "/out/x.bmp"}, 0},
      {kPosix, {"x.bmp"}, 0},
      {kPosix, {}, 0},
      // A backslash is a name's character on POSIX.
      {kPosix, {"/in/a\\x.bmp", "/in/a\\y.bmp"}, 4},
      {kWindows, {"Z:\\in\\a\\x.bmp", "Z:\\in\\b/y.bmp"}, 6},
      {kWindows, {"C:\\x.bmp", "C:\\y\\z.bmp"}, 0},
      {kWindows, {"C:\\in\\x.bmp", "D:\\in\\x.bmp"}, 0},
  };
  for (const auto& c : kCases) {
    // The check for an empty list is needed because one row has no paths, and front() on an empty
    // vector is undefined.
    SCOPED_TRACE(testing::Message()
                 << (c.paths.empty() ? "" : c.paths.front()) << " ...");
    EXPECT_EQ(c.shared, SharedFolderLength(c.style, c.paths));
  }
  // The ": " in the name forces quotes, so the test also shows that the prefix is cut before
  // quoting. With 4 characters left out, the source keeps "a/" while the output is named without
  // any folder.
  JobResult result;
  result.source = "/in/a/x: y.bmp";
  result.output = "/in/a/x: y.vkt";
  result.outcome = JobOutcome::kKept;
  result.reason = kReasonNoTune;
  EXPECT_EQ(
      "\"a/x: y.bmp\": not converted, no tune in the text; old \"x: "
      "y.vkt\" kept",
      DescribeResult(kPosix, result, 4));
  // Finding the text at position 0 means that the line starts with it: nothing left out gives the
  // whole path, 6 characters left out give the bare name.
  EXPECT_EQ(0u, DescribeResult(kPosix, result, 0).find("\"/in/a/x: y.bmp\": "));
  EXPECT_EQ(0u, DescribeResult(kPosix, result, 6).find("\"x: y.bmp\": "));
}

// A tone's name holds a Latin-1 byte a character; lines are UTF-8.
TEST(ResultTextTest, ToneNameInUtf8) {
  // The byte E9 is one Latin-1 character and becomes the two bytes C3 A9 in the line.
  JobDetails details = ToneOf("Caf\xE9:d=4,o=5,b=63:c", 1);
  EXPECT_EQ("Caf\xC3\xA9: 1 note, 1 byte", DescribeTone(details.tone));
}

TEST(ResultTextTest, Progress) {
  // The rows are mentioned only when there is a total; with 0 of 0 the line ends after the file
  // count.
  EXPECT_EQ("file 3 of 12, rows 5,000 of 65,535",
            DescribeProgress(3, 12, 5000, 65535));
  EXPECT_EQ("file 1 of 1", DescribeProgress(1, 1, 0, 0));
  EXPECT_EQ("file 412 of 2,000", DescribeProgress(412, 2000, 0, 0));
}

TEST(ResultTextTest, DropSummary) {
  static const struct {
    // The count not converted is the difference, 1,234,567 - 999 = 1,233,568, and is left out when
    // it is 0. A converted count of 0 is still stated. Every row keeps converted at or below
    // files, as the unsigned types require.
    uint64_t files, converted;
    const char* line;
  } kCases[] = {
      {2000, 1997, "2,000 files: 1,997 converted, 3 not converted"},
      {1, 1, "1 file: 1 converted"},
      {1, 0, "1 file: 0 converted, 1 not converted"},
      {12, 12, "12 files: 12 converted"},
      {1234567, 999,
       "1,234,567 files: 999 converted, 1,233,568 not "
       "converted"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(c.line, DescribeDropSummary(c.files, c.converted));
  // These values sit on the edges of the grouping: no comma up to 999, the first at 1,000, and six
  // in the largest 64-bit value.
  EXPECT_EQ("0", GroupedNumber(0));
  EXPECT_EQ("999", GroupedNumber(999));
  EXPECT_EQ("1,000", GroupedNumber(1000));
  EXPECT_EQ("18,446,744,073,709,551,615", GroupedNumber(UINT64_MAX));
}

TEST(JobDetailsTest, LogoIsTheCanvasAsWritten) {
  LogoCanvas canvas;
  canvas.SetLogicalSize(72, 14);
  canvas.set_kind(LogoKind::Group);
  // Two pixels that pin the bit order, one in the last column, and one
  // beyond the logical size that is still copied.
  canvas.SetPixel(0, 0, 1);
  // Column 9 is the second bit of the second byte, counted from the high end, hence 0x40 at offset
  // 1 of row 1 in the check below.
  canvas.SetPixel(9, 1, 1);
  canvas.SetPixel(71, 13, 1);
  canvas.SetPixel(159, 79, 1);
  JobDetails details;
  // A stale value that FillLogoDetails has to overwrite.
  details.logo.width = -7;
  FillLogoDetails(canvas, &details.logo);
  EXPECT_EQ(LogoKind::Group, details.logo.kind);
  EXPECT_EQ(72, details.logo.width);
  EXPECT_EQ(14, details.logo.height);
  EXPECT_EQ(0x80, details.logo.surface[0]);
  EXPECT_EQ(0x40, details.logo.surface[LogoCanvas::kRowStride + 1]);
  int on = 0;
  // Runs one step past the surface on each side, so Pixel must answer 0 out there. A read that
  // wrapped into a neighbouring row could count a pixel twice, and the total would no longer be 4.
  for (int32_t y = -1; y <= LogoCanvas::kSurfaceHeight; ++y) {
    for (int32_t x = -1; x <= LogoCanvas::kSurfaceWidth; ++x)
      on += details.logo.Pixel(x, y);
  }
  EXPECT_EQ(4, on);
  EXPECT_EQ(1, details.logo.Pixel(71, 13));
  EXPECT_EQ(1, details.logo.Pixel(159, 79));
  EXPECT_EQ(0, details.logo.Pixel(1, 0));
  EXPECT_EQ("group graphic 72 \xC3\x97 14", DescribeLogo(details.logo));
}

TEST(ResultTextTest, OnlyWrittenLogosArePreviewed) {
  // An output that is up to date holds the conversion just as a written one does, so both are
  // shown. A refused job may still carry logo details, and those must not be previewed; a written
  // tune has no picture to show.
  static const struct {
    JobOutcome outcome;
    JobDetails::Kind kind;
    int shows;
  } kCases[] = {
      {JobOutcome::kWritten, JobDetails::Kind::kLogo, 1},
      {JobOutcome::kUpToDate, JobDetails::Kind::kLogo, 1},
      {JobOutcome::kNothingWritten, JobDetails::Kind::kLogo, 0},
      {JobOutcome::kKept, JobDetails::Kind::kLogo, 0},
      {JobOutcome::kProtected, JobDetails::Kind::kLogo, 0},
      {JobOutcome::kNotWritten, JobDetails::Kind::kLogo, 0},
      {JobOutcome::kStopped, JobDetails::Kind::kLogo, 0},
      {JobOutcome::kSkipped, JobDetails::Kind::kNone, 0},
      {JobOutcome::kWritten, JobDetails::Kind::kTone, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    JobResult result;
    result.outcome = c.outcome;
    result.details.kind = c.kind;
    EXPECT_EQ(c.shows, ShowsLogo(result));
  }
}

TEST(JobDetailsTest, ToneCountsNotesInstructionsAndPatterns) {
  static const struct {
    const char* text;
    // The pause "p" counts as a note: "c,p,e" gives 3, and with the tempo and scale change 5
    // instructions.
    int32_t notes, instructions, patterns;
  } kCases[] = {
      {"", 0, 0, 0},
      // Tempo and a scale change come before the notes.
      {"T:b=100:c,p,e", 3, 5, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    Tone tone;
    tone.ParseToneText(c.text);
    JobDetails details;
    FillToneDetails(tone, nullptr, 17, &details.tone);
    EXPECT_EQ(c.notes, details.tone.notes);
    EXPECT_EQ(c.instructions, details.tone.instructions);
    EXPECT_EQ(c.patterns, details.tone.patterns);
    // The size is whatever the caller passed, 17 even for an empty tune, and is not worked out
    // from the notes.
    EXPECT_EQ(17u, details.tone.bytes);
  }
  // 200 notes take three patterns of at most 80 instructions.
  std::string many = "M:b=63:";
  // At 80 instructions a pattern, 200 notes fill two and start a third; up to 40 leading
  // instructions would still fit in the 240. The text ends in a comma, which must not add a note.
  for (int i = 0; i < 200; ++i)
    many += "c,";
  Tone tone;
  tone.ParseToneText(many);
  JobDetails details;
  FillToneDetails(tone, nullptr, 0, &details.tone);
  EXPECT_EQ(200, details.tone.notes);
  EXPECT_EQ(3, details.tone.patterns);
  EXPECT_EQ("M", details.tone.name);
}

}  // namespace
}  // namespace brassfinch
