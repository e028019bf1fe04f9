// Every file of the PNG test suite (kept outside the repository) through the
// system's PNG decoder and the canvas: each well-formed file must give the
// pixels stb_image gives, put over the background, and convert to the
// two-colour rule applied to them, copied and stretched; each damaged one
// (names starting with "x") must be refused and leave the canvas as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/LogoJob.h"
#include "tests/support/PictureChecks.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

const std::string kSuite = std::string(BRASSFINCH_CORPUS) + "/pngsuite";

class ReasonControl : public JobControl {};

TEST(PngCorpusTest, EveryFileDecodesLikeTheReferenceOrIsRefused) {
  SKIP_WITHOUT_SYSTEM_PICTURES();
  if (!std::filesystem::is_directory(kSuite))
    GTEST_SKIP() << "the PNG test suite is not at " << kSuite;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kSuite)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".png" && name != "PngSuite.png")
      names.insert(name);
  }
  ASSERT_GE(names.size(), 170u);

  TestPlatform platform;
  TempDir dir;
  int compared = 0, refused = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = kSuite + "/" + name;
    const bool damaged = name[0] == 'x';
    ReasonControl control;
    LevelPicture decoded;
    const int result =
        DecodeLevels(platform, path, PictureFormat::kPng, &decoded, &control);
    if (damaged) {
      EXPECT_EQ(0, result);
      EXPECT_NE(nullptr, control.reason());
      for (int stretch : {0, 1}) {
        LogoCanvas canvas;
        canvas.SetPixel(3, 3, 1);
        canvas.SetLogicalSize(50, 50);
        EXPECT_EQ(0, canvas.LoadLogoFile(platform, path.c_str(), stretch,
                                         OutputChoice::Auto));
        EXPECT_EQ(50, canvas.logical_width());
        EXPECT_EQ(1, canvas.GetPixel(3, 3));
      }
      // Dropped beside an older output, the refused file leaves it alone.
      const std::string copy = dir.Path(name);
      const std::string output = copy.substr(0, copy.size() - 4) + ".vkt";
      WriteFile(copy, ReadFile(path));
      WriteFile(output, std::string("older output"));
      JobRequest request;
      request.path = copy;
      EXPECT_EQ(JobOutcome::kKept,
                ConvertLogoJob(platform, request, nullptr).outcome);
      const Bytes kept = ReadFile(output);
      EXPECT_EQ("older output", std::string(kept.begin(), kept.end()));
      ++refused;
      continue;
    }
    ASSERT_EQ(1, result) << (control.reason() ? control.reason() : "");
    LevelPicture reference;
    std::string error;
    ASSERT_TRUE(StbLevels(ReadFile(path), &reference, &error)) << error;
    EXPECT_EQ(0, CountDifferentLevels(decoded, reference));
    for (int stretch : {0, 1}) {
      LogoCanvas canvas;
      ASSERT_EQ(1, canvas.LoadLogoFile(platform, path.c_str(), stretch,
                                       OutputChoice::Auto));
      EXPECT_EQ(0, CountCanvasDifferences(canvas, reference, stretch))
          << "stretch " << stretch;
    }
    ++compared;
  }
  EXPECT_GE(compared, 150);
  EXPECT_EQ(14, refused);
}

}  // namespace
}  // namespace brassfinch
