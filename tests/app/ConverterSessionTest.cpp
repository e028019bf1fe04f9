// One converter window's state without a window: drops queued with their
// settings, results taken in on the tick, the progress line, and Play.

#include "app/ConverterSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/BmpBuilder.h"
#include "tests/support/FakeSoundOutput.h"
#include "tests/support/HeldPlatform.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

using Clock = ConverterSession::Clock;
using std::chrono::milliseconds;

// Counts the session's wake calls, which come from the queue's thread.
class Wakes {
 public:
  std::function<void()> Callback() {
    return [this] {
      std::lock_guard<std::mutex> lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  // Waits up to ten seconds for `count` wakes in all.
  bool WaitFor(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// Waits until `session` has no file left to convert and a wake-up came for
// the results. The minute is a guard against a queue that never ends, not
// a measure of its speed: under Wine on a busy machine 602 small files took
// longer than ten seconds.
bool WaitIdle(const ConverterSession& session, Wakes& wakes) {
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (session.Pending() > 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(5));
  return session.Pending() == 0 && wakes.WaitFor(1);
}

// An OTA bitmap of 8 x 2 whose kind the output choice decides.
const Bytes kOtb = {0x00, 8, 2, 1, 0xA5, 0x5A};
constexpr char kTune[] = "Tune:d=4,o=5,b=63:c,e";

// A session on the real files of a fresh folder, without sound.
class ConverterSessionTest : public testing::Test {
 protected:
  TempDir dir_;
  TestPlatform platform_;
  Wakes wakes_;
  ConverterSession session_{platform_, nullptr, wakes_.Callback()};
};

TEST_F(ConverterSessionTest,
       ADropIsConvertedWithItsSettingsAndListedOnTheTick) {
  WriteFile(dir_.Path("small.otb"), kOtb);
  WriteFile(dir_.Path("tune.txt"), std::string(kTune));
  JobRequest settings;
  settings.choice = OutputChoice::StartupGraphic;
  settings.path = "replaced";
  const Clock::time_point start = Clock::now();
  session_.Drop(
      {dir_.Path("small.otb"), dir_.Path("tune.txt"), dir_.Path("none")},
      settings, start);
  ASSERT_TRUE(WaitIdle(session_, wakes_));

  // The three lines and the drop's summary, all on one tick.
  const SessionChanges changes = session_.Tick(start);
  EXPECT_EQ(0u, changes.lines_removed);
  EXPECT_EQ(4u, changes.lines_added);
  EXPECT_TRUE(changes.chosen);
  EXPECT_TRUE(changes.preview);
  EXPECT_TRUE(changes.play_enabled);
  const ResultsList& results = session_.results();
  ASSERT_EQ(4u, results.size());
  EXPECT_EQ("small.otb: small.vkt written, startup graphic 84 \xC3\x97 48",
            results.Line(0));
  EXPECT_EQ(0u, results.Line(1).find("tune.txt: tune.dat written, Tune: "));
  EXPECT_EQ(0u, results.Line(2).find("none: "));
  EXPECT_EQ("3 files: 2 converted, 1 not converted", results.Line(3));
  EXPECT_EQ(3, results.chosen());
  EXPECT_EQ("small.otb: startup graphic 84 \xC3\x97 48", results.caption());
  EXPECT_EQ(2, ReadFile(dir_.Path("small.vkt"))[5]);
  // Nothing new: nothing changed.
  EXPECT_FALSE(session_.Tick(start).Any());
  // A drop that brings no file changes nothing.
  EXPECT_FALSE(session_.Drop({}, settings, start).Any());
}

TEST_F(ConverterSessionTest, ConvertAgainRunsTheLastDropWithTheNewSettings) {
  JobRequest settings;
  EXPECT_FALSE(session_.can_convert_again());
  EXPECT_FALSE(session_.ConvertAgain(settings, Clock::now()).Any());
  // A grey picture: all off by the threshold, dots when dithered.
  BmpLayout layout;
  layout.width = 84;
  layout.height = 48;
  layout.pixels =
      StoredRows(84, 48, 24, false, [](int, int) { return 0x808080u; });
  WriteFile(dir_.Path("grey.bmp"), MakeBmp(layout));
  WriteFile(dir_.Path("small.otb"), kOtb);
  session_.Drop({dir_.Path("grey.bmp"), dir_.Path("small.otb")}, settings,
                Clock::now());
  session_.Drop({}, settings, Clock::now());  // brings nothing: not the last
  ASSERT_TRUE(WaitIdle(session_, wakes_));
  session_.Tick(Clock::now());
  const Bytes plain = ReadFile(dir_.Path("grey.vkt"));
  EXPECT_TRUE(session_.can_convert_again());

  settings.render.mode = RenderMode::kFloyd;
  session_.ConvertAgain(settings, Clock::now());
  ASSERT_TRUE(WaitIdle(session_, wakes_));
  session_.Tick(Clock::now());
  const ResultsList& results = session_.results();
  int floyd = 0, otb_rendered = 0;
  for (size_t i = 0; i < results.size(); ++i) {
    floyd +=
        results.Line(i).find(
            "grey.bmp: grey.vkt written, startup "
            "graphic 84 \xC3\x97 48, Floyd-Steinberg") != std::string::npos;
    // OTA bitmaps keep their own pixels: no rendering named.
    otb_rendered += results.Line(i).find("small.otb") != std::string::npos &&
                    results.Line(i).find("Floyd") != std::string::npos;
  }
  EXPECT_EQ(1, floyd);
  EXPECT_EQ(0, otb_rendered);
  // Converted again, the drop's files take their own outputs once more,
  // not the next free names: the OTA bitmap's is already up to date.
  int up_to_date = 0;
  for (size_t i = 0; i < results.size(); ++i)
    up_to_date += results.Line(i).find(
                      "small.otb: small.vkt already up to "
                      "date") != std::string::npos;
  EXPECT_EQ(1, up_to_date);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("grey (2).vkt")));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("small (2).vkt")));
  const Bytes dithered = ReadFile(dir_.Path("grey.vkt"));
  ASSERT_EQ(plain.size(), dithered.size());
  EXPECT_NE(plain, dithered);
}

TEST_F(ConverterSessionTest, ChoosingALineShowsItsLogo) {
  WriteFile(dir_.Path("a.otb"), kOtb);
  WriteFile(dir_.Path("b.otb"), kOtb);
  JobRequest group;
  group.choice = OutputChoice::GroupGraphic;
  JobRequest tall;
  tall.choice = OutputChoice::Logo3210;
  session_.Drop({dir_.Path("a.otb")}, group, Clock::now());
  session_.Drop({dir_.Path("b.otb")}, tall, Clock::now());
  ASSERT_TRUE(WaitIdle(session_, wakes_));
  session_.Tick(Clock::now());
  EXPECT_EQ(28, session_.results().ShownLogo()->height);
  SessionChanges changes = session_.Choose(0);
  EXPECT_TRUE(changes.chosen);
  EXPECT_TRUE(changes.preview);
  EXPECT_EQ(14, session_.results().ShownLogo()->height);
  changes = session_.Choose(-1);
  EXPECT_TRUE(changes.chosen);
  EXPECT_FALSE(changes.preview);
  EXPECT_EQ(14, session_.results().ShownLogo()->height);
}

// A drop from one folder names its files; one from several names each by
// its path from the folder they share. "Not converted only" has the view
// take the whole list again, and the lines that come after it are counted
// among those shown.
TEST_F(ConverterSessionTest, LinesNameFoldersAndCanShowFailuresOnly) {
  std::filesystem::create_directories(dir_.Path("a"));
  std::filesystem::create_directories(dir_.Path("b"));
  WriteFile(dir_.Path("a/one.otb"), kOtb);
  WriteFile(dir_.Path("b/two.otb"), kOtb);
  session_.Drop({dir_.Path("a/one.otb"), dir_.Path("b/missing.otb"),
                 dir_.Path("b/two.otb")},
                JobRequest(), Clock::now());
  ASSERT_TRUE(WaitIdle(session_, wakes_));
  session_.Tick(Clock::now());
  const ResultsList& results = session_.results();
  ASSERT_EQ(4u, results.size());
  EXPECT_EQ(0u, results.Line(0).find("a/one.otb: one.vkt written"));
  EXPECT_EQ(0u, results.Line(1).find("b/missing.otb: not converted, "));
  EXPECT_EQ(dir_.Path("b/missing.otb"), results.WholePath(1));
  EXPECT_EQ(0u, results.Line(2).find("b/two.otb: two.vkt written"));

  SessionChanges changes = session_.ShowNotConvertedOnly(true);
  EXPECT_EQ(4u, changes.lines_removed);
  EXPECT_EQ(2u, changes.lines_added);
  EXPECT_TRUE(changes.chosen);
  ASSERT_EQ(2u, results.size());
  EXPECT_EQ(0u, results.Line(0).find("b/missing.otb: "));
  EXPECT_EQ("3 files: 2 converted, 1 not converted", results.Line(1));
  EXPECT_FALSE(session_.ShowNotConvertedOnly(true).Any());

  // One folder: file names. The converted file's line is not shown.
  session_.Drop({dir_.Path("a/one.otb"), dir_.Path("a/gone.otb")}, JobRequest(),
                Clock::now());
  ASSERT_TRUE(WaitIdle(session_, wakes_));
  changes = session_.Tick(Clock::now());
  EXPECT_EQ(0u, changes.lines_removed);
  EXPECT_EQ(2u, changes.lines_added);
  ASSERT_EQ(4u, results.size());
  EXPECT_EQ(0u, results.Line(2).find("gone.otb: not converted, "));
  EXPECT_EQ("2 files: 1 converted, 1 not converted", results.Line(3));

  changes = session_.ShowNotConvertedOnly(false);
  EXPECT_EQ(4u, changes.lines_removed);
  EXPECT_EQ(7u, changes.lines_added);
  EXPECT_EQ(0u, results.Line(4).find("one.otb: one.vkt already up to date"));
}

TEST_F(ConverterSessionTest, TheListKeepsTheNewestResults) {
  // Names without an extension are passed over at once.
  std::vector<std::string> names;
  for (size_t i = 0; i < kShownResults - 2; ++i)
    names.push_back(dir_.Path("n" + std::to_string(i)));
  session_.Drop(names, JobRequest(), Clock::now());
  ASSERT_TRUE(WaitIdle(session_, wakes_));
  session_.Tick(Clock::now());
  session_.Drop({dir_.Path("x"), dir_.Path("y"), dir_.Path("z"), dir_.Path("w"),
                 dir_.Path("v")},
                JobRequest(), Clock::now());
  ASSERT_TRUE(WaitIdle(session_, wakes_));
  // 198 lines and a summary, then five more and a summary: all lines of
  // files not converted, so the oldest go first.
  const SessionChanges changes = session_.Tick(Clock::now());
  EXPECT_EQ(5u, changes.lines_removed);
  EXPECT_EQ(6u, changes.lines_added);
  EXPECT_EQ(kShownResults, session_.results().size());
  EXPECT_EQ(0u, session_.results().Line(0).find("n5: "));
  EXPECT_EQ(0u, session_.results().Line(kShownResults - 2).find("v: "));
  EXPECT_EQ("5 files: 0 converted, 5 not converted",
            session_.results().Line(kShownResults - 1));
}

// Thousands of files: one wake-up for results that come while the window
// has not looked, every one of them taken on the next tick; the lines of
// files that were not converted stay while converted ones go, and the
// view is told to take the whole list when a line went from its middle.
TEST_F(ConverterSessionTest, ManyFilesComeInBatchesAndFailuresStay) {
  std::vector<std::string> names;
  names.push_back(dir_.Path("first-missing.otb"));
  for (int i = 0; i < 600; ++i) {
    names.push_back(dir_.Path("l" + std::to_string(i) + ".otb"));
    WriteFile(names.back(), kOtb);
  }
  names.push_back(dir_.Path("last-missing.otb"));
  session_.Drop(names, JobRequest(), Clock::now());
  ASSERT_TRUE(WaitIdle(session_, wakes_));
  const SessionChanges changes = session_.Tick(Clock::now());
  const ResultsList& results = session_.results();
  ASSERT_EQ(kShownResults, results.size());
  EXPECT_EQ(0u, results.Line(0).find("first-missing.otb: not converted, "
                                     "no such file"));
  EXPECT_EQ(0u, results.Line(kShownResults - 2)
                    .find("last-missing.otb: not converted, no such file"));
  EXPECT_EQ("602 files: 600 converted, 2 not converted",
            results.Line(kShownResults - 1));
  // The newest 197 converted files: 403 to 599.
  EXPECT_EQ(0u, results.Line(1).find("l403.otb: l403.vkt written"));
  EXPECT_EQ(kShownResults, changes.lines_added);
  EXPECT_EQ(0u, changes.lines_removed);
}

TEST(ConverterSessionProgressTest, TheProgressLineShowsALongDropOnly) {
  TempDir dir;
  const std::string large = dir.Path("large.bmp");
  WriteFile(large, LongJobBitmap());
  WriteFile(dir.Path("next.otb"), kOtb);
  HeldPlatform platform(large);
  Wakes wakes;
  ConverterSession session(platform, nullptr, wakes.Callback());
  JobRequest stretched;
  stretched.stretch = 1;
  const Clock::time_point start = Clock::now();
  session.Drop({large, dir.Path("next.otb")}, stretched, start);
  platform.WaitUntilHeld();
  // Work shorter than the delay shows nothing.
  EXPECT_FALSE(session.Tick(start + milliseconds(100)).progress);
  EXPECT_EQ("", session.progress_text());
  const SessionChanges changes = session.Tick(start + milliseconds(600));
  EXPECT_TRUE(changes.progress);
  EXPECT_EQ(0u, session.progress_text().find("file 1 of 2"));
  platform.Release();
  ASSERT_TRUE(WaitIdle(session, wakes));
  EXPECT_TRUE(session.Tick(start + milliseconds(700)).progress);
  EXPECT_EQ("", session.progress_text());
  EXPECT_EQ(3u, session.results().size());
}

TEST(ConverterSessionCloseTest, ClosingAsksWhileFilesAreQueuedOnly) {
  TempDir dir;
  const std::string large = dir.Path("large.bmp");
  WriteFile(large, LongJobBitmap());
  HeldPlatform platform(large);
  Wakes wakes;
  ConverterSession session(platform, nullptr, wakes.Callback());
  EXPECT_EQ("", session.CloseQuestion());
  JobRequest stretched;
  stretched.stretch = 1;
  // The file under way counts until it is finished, and so does each file
  // behind it, missing ones too.
  std::vector<std::string> paths = {large};
  for (int i = 1; i < 1312; ++i)
    paths.push_back(dir.Path("missing" + std::to_string(i) + ".bmp"));
  session.Drop(paths, stretched, Clock::now());
  platform.WaitUntilHeld();
  EXPECT_EQ("1,312 files not converted yet.\nClose anyway?",
            session.CloseQuestion());
  platform.Release();
  ASSERT_TRUE(WaitIdle(session, wakes));
  EXPECT_EQ("", session.CloseQuestion());

  // One file: the word in the singular.
  HeldPlatform again(large);
  ConverterSession one(again, nullptr, wakes.Callback());
  one.Drop({large}, stretched, Clock::now());
  again.WaitUntilHeld();
  EXPECT_EQ("1 file not converted yet.\nClose anyway?", one.CloseQuestion());
  // Closed: the held file is abandoned, and nothing is left to ask about.
  again.Release();
  one.Close();
  EXPECT_EQ("", one.CloseQuestion());
}

TEST(ConverterSessionPlayTest, PlayStopAndANewDropEndTheTune) {
  TempDir dir;
  TestPlatform platform;
  Wakes wakes;
  auto log = std::make_shared<FakeSoundOutput::Log>();
  ConverterSession session(platform, std::make_unique<FakeSoundOutput>(log),
                           wakes.Callback());
  EXPECT_STREQ("Play", session.play_label());
  // Play with nothing to play changes nothing.
  EXPECT_FALSE(session.PressPlay().sound);
  WriteFile(dir.Path("tune.txt"), std::string(kTune));
  session.Drop({dir.Path("tune.txt")}, JobRequest(), Clock::now());
  ASSERT_TRUE(wakes.WaitFor(1));
  session.Tick(Clock::now());
  EXPECT_TRUE(session.PressPlay().sound);
  EXPECT_STREQ("Stop", session.play_label());
  // Pressed again, it stops.
  EXPECT_TRUE(session.PressPlay().sound);
  EXPECT_STREQ("Play", session.play_label());
  session.PressPlay();
  EXPECT_STREQ("Stop", session.play_label());
  // A new drop ends it too.
  WriteFile(dir.Path("b.otb"), kOtb);
  EXPECT_TRUE(
      session.Drop({dir.Path("b.otb")}, JobRequest(), Clock::now()).sound);
  EXPECT_STREQ("Play", session.play_label());
  EXPECT_EQ("", session.sound_words());
}

}  // namespace
}  // namespace brassfinch
