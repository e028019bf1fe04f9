// The Windows command line as both programs take it: split as the C runtime
// splits it, and unquoted wildcards expanded in the folder they name, run
// as a Windows program (under Wine on Linux).
#ifdef _WIN32

#include "platform/win32/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

TEST(CommandLineTest, SplitsAsTheRuntimeDoes) {
  const struct {
    const wchar_t* line;
    std::vector<std::wstring> texts;
    std::vector<bool> patterns;
  } cases[] = {
      {L"prog.exe", {}, {}},
      {L"\"C:\\Program Files\\b.exe\" a", {L"a"}, {false}},
      {L"prog *.bmp  \t x", {L"*.bmp", L"x"}, {true, false}},
      // Quoted wildcards are names, not patterns.
      {L"prog \"*.bmp\" \"a b\"?.otb", {L"*.bmp", L"a b?.otb"}, {false, true}},
      {L"prog \"my logos\"\\*.vkt", {L"my logos\\*.vkt"}, {true}},
      // Backslashes: 2n before a quote give n and the quote opens or closes;
      // 2n + 1 give n and a plain quote; others are themselves.
      {L"prog a\\\\\"b c\" d\\\"e f\\g\\\\",
       {L"a\\b c", L"d\"e", L"f\\g\\\\"},
       {false, false, false}},
      {L"prog \"a\"\"b\" \"\"", {L"a\"b", L""}, {false, false}},
      {L"prog -f startup /?", {L"-f", L"startup", L"/?"}, {false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::filesystem::path(c.line).string());
    const std::vector<CommandLineWord> words = SplitCommandLine(c.line);
    ASSERT_EQ(c.texts.size(), words.size());
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(c.texts[i], words[i].text) << i;
      EXPECT_EQ(c.patterns[i], words[i].pattern) << i;
    }
  }
}

TEST(CommandLineTest, MatchesWildcardsWithoutRegardToCase) {
  const struct {
    const wchar_t* pattern;
    const wchar_t* name;
    int matches;
  } cases[] = {
      {L"*.bmp", L"a.bmp", 1},          {L"*.bmp", L"A.BMP", 1},
      {L"*.bmp", L"a.bmpx", 0},         {L"*.htm", L"page.html", 0},
      {L"?.otb", L"a.otb", 1},          {L"?.otb", L"ab.otb", 0},
      {L"*", L"anything", 1},           {L"a*b*c", L"aXbYbZc", 1},
      {L"a*b*c", L"aXbYbZ", 0},         {L"*.*", L"noext", 0},
      {L"логотип*", L"ЛОГОТИП.otb", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.matches, MatchesWildcard(c.pattern, c.name))
        << std::filesystem::path(c.pattern).string() << " "
        << std::filesystem::path(c.name).string();
  }
}

TEST(CommandLineTest, ExpandsInTheFolderNamedSortedByName) {
  TempDir dir;
  const std::filesystem::path root = dir.root();
  std::filesystem::create_directory(root / "sub");
  for (const char* name : {"b.bmp", "A.bmp", "c d.bmp", "x.txt", "sub/e.bmp"})
    WriteFile((root / name).string(), Bytes{1});
  const std::wstring folder = root.wstring() + L"\\";
  std::vector<std::wstring> want = {folder + L"A.bmp", folder + L"b.bmp",
                                    folder + L"c d.bmp"};
  EXPECT_EQ(want, ExpandWildcard(folder + L"*.bmp"));
  want = {folder + L"sub\\e.bmp"};
  EXPECT_EQ(want, ExpandWildcard(folder + L"sub\\*.bmp"));
  want = {folder + L"A.bmp", folder + L"b.bmp"};
  EXPECT_EQ(want, ExpandWildcard(folder + L"?.BMP"));
  // Nothing matched, or a wildcard in the folder part: the pattern itself.
  for (const std::wstring& pattern :
       {folder + L"*.none", folder + L"s*\\*.bmp"}) {
    EXPECT_EQ(std::vector<std::wstring>{pattern}, ExpandWildcard(pattern));
  }
}

}  // namespace
}  // namespace brassfinch

#endif  // _WIN32
