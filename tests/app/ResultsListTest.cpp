// The rules of the results area, apart from any window: the cap on kept
// results, the chosen line, the logo in the preview and the tune Play
// plays.

#include "app/ResultsList.h"

#include <gtest/gtest.h>

#include <string>

#include "app/ResultText.h"

namespace brassfinch {
namespace {

JobResult Logo(JobOutcome outcome, int32_t width, int32_t height) {
  JobResult result;
  result.outcome = outcome;
  result.details.kind = JobDetails::Kind::kLogo;
  result.details.logo.kind = LogoKind::Network;
  result.details.logo.width = width;
  result.details.logo.height = height;
  return result;
}

JobResult Tune(JobOutcome outcome, const char* name) {
  JobResult result;
  result.outcome = outcome;
  result.details.kind = JobDetails::Kind::kTone;
  result.details.tone.name = name;
  result.details.tone.bytes = 10;
  return result;
}

TEST(ResultsListTest, KeepsTheNewestResultsAndChoosesEachNewLine) {
  ResultsList list;
  EXPECT_EQ(-1, list.chosen());
  for (size_t i = 0; i < kShownResults + 5; ++i) {
    SCOPED_TRACE(i);
    JobResult result;
    result.source = std::to_string(i);
    const int dropped = list.Add(result, "line " + std::to_string(i));
    EXPECT_EQ(i >= kShownResults ? 1 : 0, dropped);
    EXPECT_EQ(static_cast<int>(list.size()) - 1, list.chosen());
  }
  ASSERT_EQ(kShownResults, list.size());
  EXPECT_EQ("line 5", list.Line(0));
  EXPECT_EQ("5", list.Result(0).source);
  EXPECT_EQ("line 204", list.Line(kShownResults - 1));
}

TEST(ResultsListTest, ThePreviewShowsTheLastLogoChosenOrWritten) {
  ResultsList list;
  EXPECT_EQ(nullptr, list.ShownLogo());
  EXPECT_EQ("", list.caption());
  EXPECT_EQ(0, list.ShownZoom(247, 124));
  list.Add(Logo(JobOutcome::kWritten, 72, 14), "a");
  ASSERT_NE(nullptr, list.ShownLogo());
  EXPECT_EQ(14, list.ShownLogo()->height);
  EXPECT_EQ("network logo 72 \xC3\x97 14", list.caption());
  EXPECT_EQ(3, list.ShownZoom(247, 124));
  // A logo left alone, a tune and a skipped name show nothing new.
  list.Add(Logo(JobOutcome::kKept, 84, 48), "b");
  list.Add(Tune(JobOutcome::kWritten, "T"), "c");
  list.Add(JobResult(), "d");
  EXPECT_EQ(14, list.ShownLogo()->height);
  // A source that gave nothing shows nothing new; one already up to date
  // shows its logo.
  list.Add(Logo(JobOutcome::kNothingWritten, 84, 48), "e");
  EXPECT_EQ(14, list.ShownLogo()->height);
  list.Add(Logo(JobOutcome::kUpToDate, 72, 28), "e");
  EXPECT_EQ(28, list.ShownLogo()->height);
  // Choosing a line without a logo keeps the preview; one with a logo
  // shows it.
  EXPECT_EQ(0, list.Choose(2));
  EXPECT_EQ(2, list.chosen());
  EXPECT_EQ(28, list.ShownLogo()->height);
  EXPECT_EQ(1, list.Choose(0));
  EXPECT_EQ(14, list.ShownLogo()->height);
  EXPECT_EQ(0, list.Choose(99));
  EXPECT_EQ(-1, list.chosen());
  EXPECT_EQ(14, list.ShownLogo()->height);
  // The logo stays when its line is dropped.
  for (size_t i = 0; i < kShownResults; ++i)
    list.Add(JobResult(), "x");
  ASSERT_NE(nullptr, list.ShownLogo());
  EXPECT_EQ(14, list.ShownLogo()->height);
}

TEST(ResultsListTest, PlayPlaysTheChosenTuneElseTheLastOne) {
  ResultsList list;
  EXPECT_EQ(nullptr, list.ToneToPlay());
  EXPECT_EQ(0, list.play_enabled());
  list.Add(Logo(JobOutcome::kWritten, 72, 14), "logo");
  // A tune whose ".dat" was left alone has nothing to play.
  list.Add(Tune(JobOutcome::kKept, "kept"), "kept");
  EXPECT_EQ(nullptr, list.ToneToPlay());
  EXPECT_EQ(0, list.play_enabled());
  list.Add(Tune(JobOutcome::kWritten, "first"), "first");
  list.Add(Tune(JobOutcome::kWritten, "second"), "second");
  list.Add(Logo(JobOutcome::kWritten, 72, 14), "logo");
  EXPECT_EQ(1, list.play_enabled());
  ASSERT_NE(nullptr, list.ToneToPlay());
  EXPECT_EQ("second", list.ToneToPlay()->details.tone.name);
  list.Choose(2);
  EXPECT_EQ("first", list.ToneToPlay()->details.tone.name);
  list.Choose(0);
  EXPECT_EQ("second", list.ToneToPlay()->details.tone.name);
  // Once the tunes are dropped nothing plays, and Play stays usable (it
  // may be needed to stop what is playing).
  for (size_t i = 0; i < kShownResults; ++i)
    list.Add(JobResult(), "x");
  EXPECT_EQ(nullptr, list.ToneToPlay());
  EXPECT_EQ(1, list.play_enabled());
}

JobResult Source(const char* path, JobOutcome outcome) {
  JobResult result;
  result.source = path;
  result.outcome = outcome;
  return result;
}

// "Not converted only" shows the lines of files that were not converted
// and the summaries; lines are counted, chosen, copied and dropped among
// those shown.
TEST(ResultsListTest, NotConvertedOnlyShowsFailuresAndSummaries) {
  ResultsList list;
  list.Add(Source("/in/a/ok.bmp", JobOutcome::kWritten), "ok");
  list.Add(Source("/in/b/bad\nname.vkt", JobOutcome::kKept), "bad");
  list.AddSummary("2 files: 1 converted, 1 not converted");
  list.Add(Source("/in/c/late.bmp", JobOutcome::kWritten), "late");
  EXPECT_EQ("ok\nbad\n2 files: 1 converted, 1 not converted\nlate\n",
            list.CopyText(true));
  EXPECT_EQ("late\n", list.CopyText(false));
  list.Choose(1);
  list.set_not_converted_only(true);
  EXPECT_TRUE(list.not_converted_only());
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ("bad", list.Line(0));
  EXPECT_EQ("\"/in/b/bad\\nname.vkt\"", list.WholePath(0));
  EXPECT_EQ("", list.WholePath(1));
  // The chosen line is still shown, and chosen.
  EXPECT_EQ(0, list.chosen());
  EXPECT_EQ("bad\n2 files: 1 converted, 1 not converted\n",
            list.CopyText(true));
  EXPECT_EQ("bad\n", list.CopyText(false));
  // A converted file comes in unseen and leaves the choice as it was; one
  // that was not is shown and chosen.
  EXPECT_EQ(0, list.Add(Source("/in/d.bmp", JobOutcome::kWritten), "d"));
  EXPECT_EQ(2u, list.size());
  EXPECT_EQ(0, list.chosen());
  list.Add(Source("/in/e.bmp", JobOutcome::kNotWritten), "e");
  EXPECT_EQ(3u, list.size());
  EXPECT_EQ(2, list.chosen());
  EXPECT_EQ("e\n", list.CopyText(false));
  list.AddToLine(2, "; more");
  list.set_not_converted_only(false);
  ASSERT_EQ(6u, list.size());
  EXPECT_EQ("e; more", list.Line(5));
  EXPECT_EQ(5, list.chosen());
  EXPECT_EQ("/in/a/ok.bmp", list.WholePath(0));
  // Shown again, a converted line chosen is hidden by the filter and no
  // longer chosen: nothing hidden is saved or played.
  list.Choose(0);
  list.set_not_converted_only(true);
  EXPECT_EQ(-1, list.chosen());
  EXPECT_EQ(nullptr, list.ResultToSave());
  EXPECT_EQ("", list.CopyText(false));
}

// Beyond the cap converted lines go first; with the filter on they are not
// shown, so their going changes no line shown until only failures are
// left, when the first shown line goes.
TEST(ResultsListTest, DroppedLinesAreCountedAmongThoseShown) {
  ResultsList list;
  list.set_not_converted_only(true);
  list.Add(Source("/in/bad.vkt", JobOutcome::kKept), "bad");
  for (size_t i = 1; i < kShownResults; ++i)
    list.Add(Source("/in/ok.bmp", JobOutcome::kWritten), "ok");
  EXPECT_EQ(1u, list.size());
  EXPECT_EQ(0, list.Add(Source("/in/ok.bmp", JobOutcome::kWritten), "ok"));
  for (size_t i = 1; i < kShownResults; ++i)
    list.Add(Source("/in/bad.vkt", JobOutcome::kKept),
             "bad " + std::to_string(i));
  ASSERT_EQ(kShownResults, list.size());
  EXPECT_EQ("bad", list.Line(0));
  EXPECT_EQ(1, list.Add(Source("/in/last.vkt", JobOutcome::kKept), "last"));
  EXPECT_EQ("bad 1", list.Line(0));
  // Without the filter: failures only, so the oldest goes; then the one
  // converted line, from further in.
  list.set_not_converted_only(false);
  EXPECT_EQ(1, list.Add(Source("/in/ok.bmp", JobOutcome::kWritten), "ok"));
  EXPECT_EQ(2, list.Add(Source("/in/x.vkt", JobOutcome::kKept), "x"));
  EXPECT_EQ("x", list.Line(kShownResults - 1));
}

TEST(ResultsListTest, PreviewZoomIsTheLargestWholeOneThatFits) {
  static const struct {
    int32_t width, height, room_width, room_height, zoom;
  } kCases[] = {
      {72, 14, 247, 124, 3},  {84, 48, 247, 124, 2},  {72, 28, 247, 124, 3},
      {160, 80, 247, 124, 1}, {84, 48, 494, 248, 5},  {84, 48, 168, 96, 2},
      {84, 48, 167, 96, 1},   {200, 10, 100, 100, 1}, {0, 14, 247, 124, 0},
      {72, 0, 247, 124, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in "
                                    << c.room_width << "x" << c.room_height);
    EXPECT_EQ(c.zoom,
              PreviewZoom(c.width, c.height, c.room_width, c.room_height));
  }
}

}  // namespace
}  // namespace brassfinch
