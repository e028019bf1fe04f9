#include "base/PathNames.h"

#include <gtest/gtest.h>

#include <string>

namespace brassfinch {
namespace {

const PathStyle kWindows{true, 259};
const PathStyle kPosix{false, 0};

TEST(PathNamesTest, OutputPathReplacesTheFileNamesLastDot) {
  static const struct {
    const PathStyle* style;
    const char* path;
    const char* output;  // null when there is none
  } kCases[] = {
      {&kWindows, "D:\\logos\\shop.BMP", "D:\\logos\\shop.vkt"},
      {&kWindows, "pic.jpeg", "pic.vkt"},
      {&kWindows, "x.b", "x.vkt"},
      {&kWindows, "song.txt.bak", "song.txt.vkt"},
      {&kWindows, "D:\\tunes.old\\ring.one.rtx", "D:\\tunes.old\\ring.one.vkt"},
      // A dot in a folder name is no extension.
      {&kWindows, "D:\\set.2\\logo", nullptr},
      {&kWindows, "D:\\set.2/logo", nullptr},
      {&kPosix, "/home/u/set.2/logo", nullptr},
      // Outside Windows a backslash is part of the name.
      {&kPosix, "/home/u/odd.x\\name", "/home/u/odd.vkt"},
      {&kPosix, "/home/u/.hidden", "/home/u/.vkt"},
      {&kPosix, "trailing.", "trailing.vkt"},
      {&kPosix, "", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    std::string output = "untouched";
    int made = MakeOutputPath(*c.style, c.path, ".vkt", &output);
    EXPECT_EQ(c.output != nullptr, made == 1);
    EXPECT_EQ(c.output ? c.output : "untouched", output);
  }
}

TEST(PathNamesTest, OutputPathThatWouldNotFitIsRefusedNotCut) {
  // 257 characters: "a" x 255 then ".b"; ".vkt" makes it 259, which fits.
  std::string fits(255, 'a');
  fits += ".b";
  std::string output;
  ASSERT_EQ(1, MakeOutputPath(kWindows, fits.c_str(), ".vkt", &output));
  EXPECT_EQ(259u, output.size());

  std::string too_long = "a" + fits;
  output = "untouched";
  EXPECT_EQ(0, MakeOutputPath(kWindows, too_long.c_str(), ".vkt", &output));
  EXPECT_EQ("untouched", output);

  // Without a limit nothing is ever cut.
  std::string deep(4000, 'd');
  deep += "/x.bmp";
  ASSERT_EQ(1, MakeOutputPath(kPosix, deep.c_str(), ".vkt", &output));
  EXPECT_EQ(deep.size(), output.size());
}

TEST(PathNamesTest, OutputPathIntoAFolderKeepsOnlyTheFileName) {
  static const struct {
    const PathStyle* style;
    const char* path;
    const char* folder;
    const char* output;  // null when there is none
  } kCases[] = {
      {&kPosix, "/in/shop.BMP", "/out", "/out/shop.vkt"},
      {&kPosix, "/in/shop.BMP", "/out/", "/out/shop.vkt"},
      {&kPosix, "shop.bmp", "out", "out/shop.vkt"},
      {&kPosix, "/in.d/a b.tar.gz", "../o", "../o/a b.tar.vkt"},
      // No folder: beside the source.
      {&kPosix, "/in/shop.bmp", "", "/in/shop.vkt"},
      {&kPosix, "/in.2/logo", "/out", nullptr},
      {&kWindows, "D:\\in\\shop.bmp", "E:\\out", "E:\\out\\shop.vkt"},
      {&kWindows, "D:\\in/shop.bmp", "E:\\out\\", "E:\\out\\shop.vkt"},
      {&kWindows, "D:\\in\\shop.bmp", "E:/out/", "E:/out/shop.vkt"},
      {&kWindows, "D:\\in.2\\logo", "E:\\out", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    std::string output = "untouched";
    int made = MakeOutputPathIn(*c.style, c.path, c.folder, ".vkt", &output);
    EXPECT_EQ(c.output != nullptr, made == 1);
    EXPECT_EQ(c.output ? c.output : "untouched", output);
  }
}

TEST(PathNamesTest, OutputPathIntoAFolderHoldsToTheLimit) {
  // A short source name that fits beside itself but not in a deep folder:
  // the limit is the new path's.
  const std::string folder(250, 'f');
  std::string output = "untouched";
  ASSERT_EQ(1, MakeOutputPathIn(kWindows, "C:\\a.b", folder, ".vkt", &output));
  EXPECT_EQ(folder + "\\a.vkt", output);
  output = "untouched";
  EXPECT_EQ(
      0, MakeOutputPathIn(kWindows, "C:\\abcdefgh.b", folder, ".vkt", &output));
  EXPECT_EQ("untouched", output);
}

TEST(PathNamesTest, CaseBlindComparisons) {
  EXPECT_EQ(1, EqualsIgnoringCase(".TxT", ".txt"));
  EXPECT_EQ(0, EqualsIgnoringCase(".txts", ".txt"));
  EXPECT_EQ(0, EqualsIgnoringCase(".tx", ".txt"));
  // Only ASCII letters fold.
  EXPECT_EQ(0, EqualsIgnoringCase("\xC9", "\xE9"));
  EXPECT_EQ(1, EndsWithIgnoringCase("logo.VKT", ".vkt"));
  EXPECT_EQ(0, EndsWithIgnoringCase("vkt", ".vkt"));
  EXPECT_EQ(1, EndsWithIgnoringCase(".vkt", ".vkt"));
}

}  // namespace
}  // namespace brassfinch
