// "Save as..." on a window's chosen line, without a window: the types
// offered, the name a save dialog starts with, the type a typed extension
// picks, and the words the line gains.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/ConverterSession.h"
#include "testing/Fixtures.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

using Clock = ConverterSession::Clock;

class SaveAsTest : public testing::Test {
 protected:
  // Drops `names` and takes their results in.
  void DropAndWait(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names)
      paths.push_back(dir_.Path(name));
    const size_t before = session_.results().size();
    session_.Drop(paths, JobRequest(), Clock::now());
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(20);
    while (session_.results().size() < before + names.size() &&
           Clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      session_.Tick(Clock::now());
    }
    // A drop of several files ends with a line of its own that sums it up.
    ASSERT_GE(session_.results().size(), before + names.size());
  }

  TempDir dir_;
  TestPlatform platform_;
  ConverterSession session_{platform_, nullptr, nullptr};
};

TEST_F(SaveAsTest, ChosenLogoSavedAsTheTypedExtensionOrTheFilter) {
  WriteFile(dir_.Path("logo.nol"), MakePixelText(false));
  DropAndWait({"logo.nol"});
  const std::vector<OutputType> types = session_.SaveTypes();
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(OutputType::kVkt, types.front());
  EXPECT_EQ(dir_.Path("logo.otb"), session_.SavePathFor(OutputType::kOtb));

  // The extension typed picks the type, whatever filter was chosen.
  SessionChanges changes =
      session_.SaveChosenAs(dir_.Path("copy.otb"), OutputType::kBmp);
  EXPECT_TRUE(changes.line_changed);
  EXPECT_EQ(0u, changes.changed_line);
  EXPECT_EQ(4u + 14 * 9, ReadFile(dir_.Path("copy.otb")).size());
  EXPECT_NE(std::string::npos,
            session_.results().Line(0).find("; saved as copy.otb"));

  // A name without one of the offered extensions gets the filter's.
  session_.SaveChosenAs(dir_.Path("picture"), OutputType::kBmp);
  const Bytes bitmap = ReadFile(dir_.Path("picture.bmp"));
  ASSERT_GE(bitmap.size(), 2u);
  EXPECT_EQ('B', bitmap[0]);

  // A type the logo cannot hold is not offered; asked for by name, it is
  // the filter's type that is written.
  EXPECT_EQ(types.end(),
            std::find(types.begin(), types.end(), OutputType::kNsl));
  session_.SaveChosenAs(dir_.Path("start.nsl"), OutputType::kNgg);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("start.nsl")));
  EXPECT_EQ(1024u, ReadFile(dir_.Path("start.nsl.ngg")).size());

  // Dropped again, its output is already up to date, and saved from all
  // the same.
  DropAndWait({"logo.nol"});
  session_.Choose(1);
  EXPECT_NE(std::string::npos,
            session_.results().Line(1).find("logo.vkt already up to date"));
  EXPECT_EQ(types, session_.SaveTypes());
}

TEST_F(SaveAsTest, TuneSavedAsTextAndNothingForALineWithoutOne) {
  WriteFile(dir_.Path("tune.rtx"), MakeTuneText());
  WriteFile(dir_.Path("nothing.xyz"), Bytes({1, 2, 3}));
  DropAndWait({"tune.rtx", "nothing.xyz"});
  // The last line, chosen, sums the drop up: nothing to save.
  EXPECT_TRUE(session_.SaveTypes().empty());
  EXPECT_FALSE(
      session_.SaveChosenAs(dir_.Path("x.txt"), OutputType::kTxt).Any());
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("x.txt")));

  session_.Choose(0);
  const std::vector<OutputType> types = session_.SaveTypes();
  EXPECT_EQ((std::vector<OutputType>{OutputType::kDat, OutputType::kTxt,
                                     OutputType::kMid, OutputType::kWav}),
            types);
  session_.SaveChosenAs(dir_.Path("again.txt"), OutputType::kDat);
  const Bytes text = ReadFile(dir_.Path("again.txt"));
  Tone back;
  back.ParseToneText(std::string(text.begin(), text.end()));
  EXPECT_EQ(session_.results().Result(0).details.tone.instructions,
            back.instruction_count());

  // A folder in the way: the line says it was not saved.
  std::filesystem::create_directory(dir_.Path("taken.mid"));
  session_.SaveChosenAs(dir_.Path("taken.mid"), OutputType::kDat);
  EXPECT_NE(std::string::npos,
            session_.results().Line(0).find("taken.mid not saved, "));
}

}  // namespace
}  // namespace brassfinch
