#include "app/DroppedUris.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brassfinch {
namespace {

using Paths = std::vector<std::string>;

Paths Parse(const std::string& text) {
  Paths paths;
  ParseDroppedUriList(text.data(), text.size(), &paths);
  return paths;
}

TEST(DroppedUrisTest, LocalFileUris) {
  static const struct {
    const char* text;
    Paths paths;
  } kCases[] = {
      {"file:///tmp/a.bmp\r\n", {"/tmp/a.bmp"}},
      {"file:///tmp/a.bmp\n", {"/tmp/a.bmp"}},
      {"file:///tmp/a.bmp", {"/tmp/a.bmp"}},  // last line unended
      {"file://localhost/tmp/a.bmp\n", {"/tmp/a.bmp"}},
      {"FILE://LocalHost/tmp/a.bmp\n", {"/tmp/a.bmp"}},
      {"file:/tmp/a.bmp\n", {"/tmp/a.bmp"}},
      // In the order of the list, mixed line ends.
      {"file:///z.otb\r\nfile:///a.txt\nfile:///m.vkt\r\n",
       {"/z.otb", "/a.txt", "/m.vkt"}},
      // Escapes give the exact bytes, either case of hex digit.
      {"file:///tmp/my%20logo.bmp\n", {"/tmp/my logo.bmp"}},
      {"file:///tmp/caf%C3%A9%e3%83%ad.vkt\n",
       {"/tmp/caf\xC3\xA9\xE3\x83\xAD.vkt"}},
      {"file:///tmp/%FF%01.x\n", {"/tmp/\xFF\x01.x"}},
      {"file:///tmp/100%25.bmp\n", {"/tmp/100%.bmp"}},
      // Raw names as some file managers send them.
      {"file:///tmp/my logo caf\xC3\xA9.bmp\n",
       {"/tmp/my logo caf\xC3\xA9.bmp"}},
      {"file:///tmp/a#1?.bmp\n", {"/tmp/a#1?.bmp"}},
      // A "%" that starts no escape stays.
      {"file:///tmp/50%.bmp\n", {"/tmp/50%.bmp"}},
      {"file:///tmp/%4\n", {"/tmp/%4"}},
      {"file:///tmp/%41", {"/tmp/A"}},
      {"file:///tmp/%G1.bmp\n", {"/tmp/%G1.bmp"}},
      // Only the one "\r" of a line end goes.
      {"file:///tmp/a\r\r\n", {"/tmp/a\r"}},
      {"file:///tmp/a%0D\r\n", {"/tmp/a\r"}},
      {"file:///\n", {"/"}},
      // Bare absolute paths, as in the plain-text form of a file list,
      // are taken as they stand.
      {"/tmp/my logo.bmp\r\n/tmp/caf\xC3\xA9.vkt\r\n",
       {"/tmp/my logo.bmp", "/tmp/caf\xC3\xA9.vkt"}},
      {"/tmp/100%41.bmp\n", {"/tmp/100%41.bmp"}},
      {"/tmp/a.bmp\nfile:///tmp/b%20c.bmp\n", {"/tmp/a.bmp", "/tmp/b c.bmp"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.paths, Parse(c.text));
  }
}

TEST(DroppedUrisTest, SkipsEverythingElse) {
  static const char* const kCases[] = {
      "",
      "\n\r\n",
      "# file:///tmp/a.bmp\n",
      "http://example.org/a.bmp\n",
      "smb://server/share/a.bmp\n",
      "trash:///a.bmp\n",
      "file://otherhost/tmp/a.bmp\n",
      "file://localhost.example/tmp/a.bmp\n",
      "file://localhost\n",
      "file://\n",
      "file:tmp/a.bmp\n",
      "file:\n",
      "tmp/a.bmp\n",
      "~/a.bmp\n",
      "./a.bmp\n",
      "a picture\n",
      " file:///tmp/a.bmp\n",
      "file:///tmp/a%00.bmp\n",
  };
  for (const char* text : kCases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Paths(), Parse(text));
  }
}

TEST(DroppedUrisTest, SkippedEntriesLeaveTheOthersInOrder) {
  const std::string text =
      "#comment\r\nfile:///one.bmp\r\nhttp://x/y\r\n\r\n"
      "file://elsewhere/two.bmp\r\nfile:///three%2Ebmp\r\n";
  Paths paths = {"/kept"};
  ParseDroppedUriList(text.data(), text.size(), &paths);
  EXPECT_EQ((Paths{"/kept", "/one.bmp", "/three.bmp"}), paths);
}

TEST(DroppedUrisTest, TextWithZeroBytesAndNoText) {
  static const char kText[] = "file:///a\0b\n/d\0e\nfile:///c.bmp\n";
  const std::string text(kText, sizeof(kText) - 1);
  EXPECT_EQ(Paths{"/c.bmp"}, Parse(text));
  Paths paths;
  ParseDroppedUriList(nullptr, 10, &paths);
  EXPECT_TRUE(paths.empty());
}

}  // namespace
}  // namespace brassfinch
