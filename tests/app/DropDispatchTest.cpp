/*
 * Drops files on a fake window and checks what the conversion leaves in a temporary folder. A test
 * writes its sources into that folder, sets the window's controls if the case needs them, then
 * drops by name. Results are read from the folder's entries, the bytes of the output and what the
 * test platform recorded, such as opened files and beeps. The last test skips the window and calls
 * the logo canvas directly.
 */
#include "app/ConvertJob.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "logo/LogoCanvas.h"
#include "tests/support/FileNameCase.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

class DropDispatchTest : public testing::Test {
 protected:
  void Drop(const std::string& name) {
    DispatchDroppedFile(window_, dir_.Path(name).c_str());
  }

  TempDir dir_;
  TestPlatform platform_;
  // Built from platform_, so it must stay declared below it: members are constructed in the order
  // of declaration.
  FakeWindow window_{platform_};
};

TEST_F(DropDispatchTest, FileNameWithoutDotIsIgnored) {
  std::filesystem::create_directory(dir_.Path("set.2"));
  // The only dot of this path is in its folder. A search for the last dot of the whole path would
  // take "2/logo" as the extension.
  WriteFile(dir_.Path("set.2/logo"), "x");
  WriteFile(dir_.Path("plain"), "x");
  Drop("set.2/logo");
  Drop("plain");
  // A folder whose name has a dot is routed like a file, and gives nothing.
  Drop("set.2");
  EXPECT_EQ((std::vector<std::string>{"plain", "set.2"}), dir_.Entries());
  EXPECT_EQ((std::vector<std::string>{"logo"}), [&] {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir_.Path("set.2")))
      names.push_back(e.path().filename().string());
    return names;
  }());
  // All three drops are turned away without a file being opened.
  EXPECT_TRUE(platform_.opened.empty());
}

TEST_F(DropDispatchTest, SourcesWithoutALoaderWriteNothing) {
  // Only the whole last extension counts: "song.txt.bak" has ".txt" in the middle and "song.txts"
  // merely begins with it. The names stand in sorted order because the list is compared directly
  // with Entries().
  const std::vector<std::string> names = {"pic.tiff", "song.txt.bak",
                                          "song.txts", "x.b"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    WriteFile(dir_.Path(name), "anything at all");
    Drop(name);
  }
  EXPECT_EQ(names, dir_.Entries());
  EXPECT_EQ(0, platform_.beeps);
}

TEST_F(DropDispatchTest, ACutShortJpegWritesNothingWithoutABeep) {
  for (const char* name : {"pic.JPG", "pic.jpeg", "pic.Jpe", "pic.jfif"}) {
    SCOPED_TRACE(name);
    // A JPEG's start marker and the first byte of the next one, with no picture after them.
    WriteFile(dir_.Path(name), "\xFF\xD8\xFF");
    Drop(name);
    EXPECT_FALSE(FileExists(dir_.Path("pic.vkt")));
  }
  EXPECT_EQ(0, platform_.beeps);
  // One open for each of the four names shows that every spelling of the extension reached a
  // loader. Without this check, names ignored outright would pass too.
  EXPECT_EQ(4u, platform_.opened.size());
}

TEST_F(DropDispatchTest, NativeSourceIsWrittenBackInLowerCase) {
  // Ten header bytes give a 16 x 2 picture of kind 3, then two rows of two bytes each.
  Bytes source = {'V', 'K', 'T', ' ',  1,    3,    0,
                  16,  2,   1,   0xF0, 0x0F, 0x55, 0xAA};
  WriteFile(dir_.Path("logo.VKT"), source);
  Drop("logo.VKT");
  // Where the file system ignores case, both names are one file and the check still holds.
  EXPECT_EQ(source, ReadFile(dir_.Path("logo.vkt")));
}

TEST_F(DropDispatchTest, NativeSourceWithBadHeaderWritesNothing) {
  if (NamesIgnoreCase(dir_))
    GTEST_SKIP() << "here a native source is always its own output";
  // The fifth byte is 2, where the native file in the test above has 1.
  WriteFile(dir_.Path("bad.VKT"), "VKT \x02 rest of a newer file");
  window_.Choose(kIdStartupGraphic);
  Drop("bad.VKT");
  EXPECT_EQ(std::vector<std::string>{"bad.VKT"}, dir_.Entries());
}

TEST_F(DropDispatchTest, NativeSourceThatCannotBeReadIsItsOwnOutputAndStays) {
  WriteFile(dir_.Path("bad.vkt"), "VKT \x02 rest of a newer file");
  Drop("bad.vkt");
  EXPECT_EQ(
      ReadFile(dir_.Path("bad.vkt")),
      Bytes({'V', 'K', 'T', ' ', 2,   ' ', 'r', 'e', 's', 't', ' ', 'o', 'f',
             ' ', 'a', ' ', 'n', 'e', 'w', 'e', 'r', ' ', 'f', 'i', 'l', 'e'}));
  EXPECT_EQ(std::vector<std::string>{"bad.vkt"}, dir_.Entries());
}

TEST_F(DropDispatchTest, UndecodableI61WritesNothing) {
  WriteFile(dir_.Path("odd.i61"), "not a bitmap");
  window_.Choose(kIdStartupGraphic);
  // Even with a fixed kind and stretching chosen, a failed decode must not end as a blank picture
  // in "odd.vkt".
  window_.checked[kIdStretchToFit] = 1;
  Drop("odd.i61");
  EXPECT_EQ(std::vector<std::string>{"odd.i61"}, dir_.Entries());
}

TEST_F(DropDispatchTest, ProtectedOutputIsLeftAlone) {
  WriteFile(dir_.Path("logo.nol"), "x");
  WriteFile(dir_.Path("logo.vkt"), "keep me");
  MakeReadOnly(dir_.Path("logo.vkt"));
  Drop("logo.nol");
  EXPECT_EQ(Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}),
            ReadFile(dir_.Path("logo.vkt")));
  EXPECT_EQ((std::vector<std::string>{"logo.nol", "logo.vkt"}), dir_.Entries());
}

TEST_F(DropDispatchTest, OutputPathBeyondThePlatformLimitIsSkipped) {
  // "a.vkt" is two characters longer than "a.b". The limit is set one above the length of the
  // source path, so it falls between the two.
  std::string name = "a.b";
  std::string path = dir_.Path(name);
  // The source path is within the limit; ".vkt" makes the output too long.
  platform_.path_style =
      std::make_unique<PathStyle>(PathStyle{false, path.size() + 1});
  WriteFile(path, "x");
  Drop(name);
  EXPECT_EQ(std::vector<std::string>{"a.b"}, dir_.Entries());
}

TEST_F(DropDispatchTest, RingtoneSourcesDoNotBecomeLogos) {
  for (const char* name : {"song.TXT", "ring.rtx", "tune.Rtx"}) {
    WriteFile(dir_.Path(name), "x:d=4:c");
    Drop(name);
  }
  // Other outputs are allowed here, so only a name containing ".vkt" fails.
  for (const std::string& entry : dir_.Entries())
    EXPECT_EQ(std::string::npos, entry.find(".vkt")) << entry;
}

TEST(LoadLogoFileTest, MissingOrEmptyPathClearsTheCanvas) {
  TestPlatform platform;
  for (const char* path : {static_cast<const char*>(nullptr), ""}) {
    LogoCanvas canvas;
    // Pixel, size and kind are set first to show how far clearing goes: the pixel is wiped, while
    // the logical width and the kind stay.
    canvas.SetPixel(5, 5, 1);
    canvas.SetLogicalSize(10, 10);
    canvas.set_kind(LogoKind::Group);
    EXPECT_EQ(1, canvas.LoadLogoFile(platform, path, 0, OutputChoice::Auto));
    EXPECT_EQ(0, canvas.GetPixel(5, 5));
    EXPECT_EQ(10, canvas.logical_width());
    EXPECT_EQ(LogoKind::Group, canvas.kind());
  }
  LogoCanvas canvas;
  // A bare "vkt" has no dot and so no extension; it gives 0, unlike the empty path, which counts
  // as success.
  EXPECT_EQ(0, canvas.LoadLogoFile(platform, "vkt", 0, OutputChoice::Auto));
  EXPECT_TRUE(platform.opened.empty());
}

}  // namespace
}  // namespace brassfinch
