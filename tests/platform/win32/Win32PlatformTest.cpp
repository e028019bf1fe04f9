// The Windows file layer, run as a Windows program (under Wine on Linux).
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ConvertJob.h"
#include "base/FileIo.h"
#include "base/JobReasons.h"
#include "base/Platform.h"
#include "platform/win32/Win32Platform.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

const unsigned char kNewBytes[] = {'n', 'e', 'w'};

// The prefix of a path in the system's long form.
const std::string kLongForm = "\\\\?\\";

int WriteNewBytes(Platform& platform, const std::string& path) {
  return WriteFileSafely(platform, path.c_str(), kNewBytes, sizeof(kNewBytes));
}

TEST(Win32PlatformTest, ReadsRegularFiles) {
  TempDir dir;
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  WriteFile(dir.Path("a.bin"), HexBytes("01 02 03 04 05"));
  std::unique_ptr<InputFile> file =
      platform->OpenForReading(dir.Path("a.bin").c_str());
  ASSERT_TRUE(file);
  EXPECT_EQ(5u, file->Size());
  unsigned char bytes[8] = {};
  EXPECT_EQ(5u, file->Read(bytes, sizeof(bytes)));
  EXPECT_EQ(0u, file->Read(bytes, sizeof(bytes)));
  ASSERT_EQ(1, file->Seek(3));
  EXPECT_EQ(2u, file->Read(bytes, sizeof(bytes)));
  EXPECT_EQ(Bytes({4, 5}), Bytes(bytes, bytes + 2));
}

TEST(Win32PlatformTest, OpensNothingButFilesOnDisk) {
  TempDir dir;
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  std::filesystem::create_directory(dir.Path("folder.bmp"));
  const std::string kRefused[] = {dir.Path("folder.bmp"),
                                  dir.Path("missing.bmp"), "NUL", "CON",
                                  "\\\\.\\pipe\\brassfinch-none"};
  for (const std::string& path : kRefused) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(platform->OpenForReading(path.c_str()));
  }
}

// An input is opened without sharing: while it is read, nobody else opens or
// replaces it, and a failed replacement leaves it whole.
TEST(Win32PlatformTest, HoldsAnOpenInputExclusively) {
  TempDir dir;
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  const std::string path = dir.Path("logo.vkt");
  WriteFile(path, "old");
  std::unique_ptr<InputFile> held = platform->OpenForReading(path.c_str());
  ASSERT_TRUE(held);
  EXPECT_FALSE(platform->OpenForReading(path.c_str()));
  EXPECT_EQ(0, WriteNewBytes(*platform, path));
  held.reset();
  EXPECT_EQ(Bytes({'o', 'l', 'd'}), ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{"logo.vkt"}, dir.Entries());

  EXPECT_EQ(1, WriteNewBytes(*platform, path));
  EXPECT_EQ(Bytes({'n', 'e', 'w'}), ReadFile(path));
}

TEST(Win32PlatformTest, ProtectsReadOnlyFilesAndFolders) {
  TempDir dir;
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  WriteFile(dir.Path("plain.vkt"), "old");
  WriteFile(dir.Path("locked.vkt"), "old");
  MakeReadOnly(dir.Path("locked.vkt"));
  std::filesystem::create_directory(dir.Path("folder.vkt"));
  static const struct {
    const char* name;
    int is_protected;
  } kCases[] = {
      {"plain.vkt", 0},
      {"locked.vkt", 1},
      {"folder.vkt", 1},
      {"missing.vkt", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.is_protected, platform->IsProtected(dir.Path(c.name).c_str()));
  }
  EXPECT_EQ(0, WriteNewBytes(*platform, dir.Path("locked.vkt")));
  EXPECT_EQ(Bytes({'o', 'l', 'd'}), ReadFile(dir.Path("locked.vkt")));
}

TEST(Win32PlatformTest, MakesTemporaryFilesBesideTheTarget) {
  TempDir dir;
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  const std::string target = dir.Path("out.vkt");
  std::string first_path;
  std::string second_path;
  std::unique_ptr<OutputFile> first =
      platform->CreateTemporaryBeside(target.c_str(), &first_path);
  std::unique_ptr<OutputFile> second =
      platform->CreateTemporaryBeside(target.c_str(), &second_path);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_NE(first_path, second_path);
  // Both in the target's folder, named in the long form.
  const std::string folder = kLongForm + dir.Path("");
  EXPECT_EQ(folder, first_path.substr(0, first_path.rfind('\\') + 1));
  EXPECT_EQ(folder, second_path.substr(0, second_path.rfind('\\') + 1));
  EXPECT_EQ(1, first->Write("abc", 3));
  EXPECT_EQ(1, first->Close());
  EXPECT_EQ(1, second->Close());

  WriteFile(target, "old");
  EXPECT_EQ(1, platform->MoveOver(first_path.c_str(), target.c_str()));
  EXPECT_EQ(Bytes({'a', 'b', 'c'}), ReadFile(target));
  EXPECT_EQ(1, platform->Remove(second_path.c_str()));
  EXPECT_EQ(0, platform->Remove(second_path.c_str()));
  EXPECT_EQ(std::vector<std::string>{"out.vkt"}, dir.Entries());
}

// A temporary that is given up before it is closed whole goes with its
// handle: a program ended in the middle of a write leaves nothing.
TEST(Win32PlatformTest, TemporaryGivenUpUnclosedLeavesNothing) {
  TempDir dir;
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  std::string temp_path;
  std::unique_ptr<OutputFile> temp =
      platform->CreateTemporaryBeside(dir.Path("out.vkt").c_str(), &temp_path);
  ASSERT_TRUE(temp);
  EXPECT_EQ(1, temp->Write("abc", 3));
  temp.reset();
  EXPECT_TRUE(dir.Entries().empty());
  // Closed whole, it stays to be moved into place.
  temp =
      platform->CreateTemporaryBeside(dir.Path("out.vkt").c_str(), &temp_path);
  ASSERT_TRUE(temp);
  EXPECT_EQ(1, temp->Write("abc", 3));
  EXPECT_EQ(1, temp->Close());
  temp.reset();
  EXPECT_EQ(1u, dir.Entries().size());
  EXPECT_EQ(1,
            platform->MoveOver(temp_path.c_str(), dir.Path("out.vkt").c_str()));
  EXPECT_EQ(std::vector<std::string>{"out.vkt"}, dir.Entries());
  EXPECT_EQ(Bytes({'a', 'b', 'c'}), ReadFile(dir.Path("out.vkt")));
}

// A UTF-8 path in the system's long form, which the library's calls pass on
// to the system as it stands.
std::filesystem::path LongForm(const std::string& path) {
  const std::string long_form = kLongForm + path;
  return std::filesystem::path(
      std::u8string(long_form.begin(), long_form.end()));
}

// The length of a UTF-8 path in UTF-16 units, as the system counts it.
size_t Utf16Length(const std::string& utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80)
      units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string Repeat(const std::string& letter, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i)
    text += letter;
  return text;
}

// A path of exactly `units` UTF-16 units in `root`: folders of 40 letters,
// which it creates, and a file name of letters and ".vkt". Components stay
// short enough for any file system. Returns the folders, outermost first.
std::vector<std::string> MakeLongPath(const std::string& root,
                                      const std::string& letter,
                                      size_t units,
                                      std::string* path) {
  std::vector<std::string> folders;
  *path = root;
  while (units - Utf16Length(*path) > 2 * 41) {
    *path += "\\" + Repeat(letter, 40);
    folders.push_back(*path);
    std::filesystem::create_directory(std::filesystem::path(
        std::u8string(kLongForm.begin(), kLongForm.end()) +
        std::u8string(path->begin(), path->end())));
  }
  *path += "\\" + Repeat(letter, units - Utf16Length(*path) - 5) + ".vkt";
  return folders;
}

// Any path that the system holds is read, written and replaced, however
// long and in whatever script; the old limit of 259 characters is gone.
TEST(Win32PlatformTest, ReplacesFilesAtPathsOfAnyLengthAndScript) {
  static const struct {
    const char* letter;
    size_t units;
  } kCases[] = {
      {"a", 260},
      {"a", 300},
      {"\xD0\x96", 150},      // Ж: 2 bytes in UTF-8
      {"\xE5\x90\x8D", 137},  // 名: 3 bytes
      {"\xD0\x96", 1000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.units);
    TempDir dir;
    std::unique_ptr<Platform> platform = MakeNativePlatform();
    std::string path;
    std::vector<std::string> folders =
        MakeLongPath(dir.root().string(), c.letter, c.units, &path);
    ASSERT_EQ(c.units, Utf16Length(path));

    EXPECT_EQ(0, platform->Exists(path.c_str()));
    EXPECT_EQ(1, WriteNewBytes(*platform, path));
    EXPECT_EQ(1, WriteNewBytes(*platform, path));
    EXPECT_EQ(1, platform->Exists(path.c_str()));
    EXPECT_EQ(0, platform->IsProtected(path.c_str()));
    std::unique_ptr<InputFile> file = platform->OpenForReading(path.c_str());
    ASSERT_TRUE(file);
    unsigned char bytes[8] = {};
    EXPECT_EQ(3u, file->Read(bytes, sizeof(bytes)));
    EXPECT_EQ(Bytes({'n', 'e', 'w'}), Bytes(bytes, bytes + 3));
    file.reset();
    // "/" separates as well as "\".
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    EXPECT_EQ(1, platform->Exists(slashed.c_str()));

    // Nothing else was left in the folders: each is empty once the file is
    // gone, and so can be removed. (Cleared here, since they are too deep
    // for the calls that clear a test's folder.)
    EXPECT_EQ(1, platform->Remove(path.c_str()));
    EXPECT_EQ(0, platform->Exists(path.c_str()));
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
      std::error_code error;
      EXPECT_TRUE(std::filesystem::remove(LongForm(*it), error))
          << error.message();
    }
  }
}

// Past the system's 32,767 units, or not UTF-8: no file call is made, and
// nothing is read or written.
TEST(Win32PlatformTest, RefusesPathsTheSystemCannotTake) {
  TempDir dir;
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  const std::string kRefused[] = {
      dir.Path("") + std::string(33000, 'a') + ".vkt",
      dir.Path("") + "bad\xC3(.vkt",
      dir.Path("") + "bad\xED\xA0\x80.vkt",  // a surrogate in UTF-8
  };
  for (const std::string& path : kRefused) {
    SCOPED_TRACE(path.size());
    EXPECT_EQ(0, platform->Exists(path.c_str()));
    EXPECT_FALSE(platform->OpenForReading(path.c_str()));
    EXPECT_EQ(0, WriteNewBytes(*platform, path));
    std::string temp_path = "unchanged";
    EXPECT_FALSE(platform->CreateTemporaryBeside(path.c_str(), &temp_path));
    EXPECT_EQ("unchanged", temp_path);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.root()));
}

// What the system gives as a name becomes UTF-8 exactly, or not at all.
TEST(Win32PlatformTest, TurnsSystemNamesIntoUtf8) {
  static const struct {
    std::wstring wide;
    int result;
    const char* utf8;
  } kCases[] = {
      {L"", 1, ""},
      {L"Z:\\tmp\\a.vkt", 1, "Z:\\tmp\\a.vkt"},
      {L"\u00e9\u0416\u540d", 1, "\xC3\xA9\xD0\x96\xE5\x90\x8D"},
      {L"\U0001F3B5", 1, "\xF0\x9F\x8E\xB5"},
      {std::wstring(1, wchar_t(0xD83C)) + L"x", 0, "unchanged"},
      {std::wstring(1, wchar_t(0xDFB5)), 0, "unchanged"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.utf8);
    std::string utf8 = "unchanged";
    EXPECT_EQ(c.result, Utf16ToUtf8(c.wide.data(), c.wide.size(), &utf8));
    EXPECT_EQ(c.utf8, utf8);
  }
}

// A name that ends in a dot or a space is the file of that name, never the
// neighbour the system's path rules would strip it to.
TEST(Win32PlatformTest, NamesEndingInADotOrASpaceAreTakenAsTyped) {
  static const struct {
    const char* typed;
    const char* neighbour;
  } kCases[] = {
      {"trail.vkt.", "trail.vkt"},
      {"song.dat ", "song.dat"},
      {"two.vkt..", "two.vkt"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    TempDir dir;
    std::unique_ptr<Platform> platform = MakeNativePlatform();
    WriteFile(dir.Path(c.neighbour), "neighbour");
    const std::string typed = dir.Path(c.typed);
    EXPECT_EQ(0, platform->Exists(typed.c_str()));
    EXPECT_FALSE(platform->OpenForReading(typed.c_str()));
    EXPECT_EQ(1, WriteNewBytes(*platform, typed));
    EXPECT_EQ(1, platform->Exists(typed.c_str()));
    EXPECT_EQ(Bytes({'n', 'e', 'i', 'g', 'h', 'b', 'o', 'u', 'r'}),
              ReadFile(dir.Path(c.neighbour)));
    std::unique_ptr<InputFile> file = platform->OpenForReading(typed.c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(3u, file->Size());
    file.reset();
    std::vector<std::string> expected = {c.neighbour, c.typed};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, dir.Entries());
    EXPECT_EQ(1, platform->Remove(typed.c_str()));
  }
  // "." and ".." keep their meaning.
  TempDir dir;
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  std::filesystem::create_directory(dir.Path("sub"));
  EXPECT_EQ(1, WriteNewBytes(*platform, dir.Path("sub\\..\\up.vkt")));
  EXPECT_EQ(1, platform->Exists(dir.Path("up.vkt").c_str()));
  EXPECT_EQ(1, platform->Exists(dir.Path("sub\\.").c_str()));
}

// A name the system keeps for a device opens the device in every folder, so
// it is neither opened, nor said to exist, nor written, whatever its case
// and extension; the fault says so. Names that only begin like one are
// files.
TEST(Win32PlatformTest, DeviceNamesAreNeitherOpenedNorWritten) {
  TempDir dir;
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  const char* kDevices[] = {
      "CON",      "con.vkt",  "Nul.tar.gz", "AUX .vkt",        "prn.dat",
      "COM1.bmp", "lpt9.txt", "CONOUT$",    "com\xC2\xB9.vkt", "NUL."};
  for (const char* name : kDevices) {
    SCOPED_TRACE(name);
    const std::string path = dir.Path(name);
    EXPECT_FALSE(platform->OpenForReading(path.c_str()));
    EXPECT_EQ(FileFault::kDeviceName, platform->LastFault());
    EXPECT_EQ(0, platform->Exists(path.c_str()));
    EXPECT_EQ(0, WriteNewBytes(*platform, path));
    EXPECT_EQ(FileFault::kDeviceName, platform->LastFault());
    EXPECT_EQ(0, platform->Exists((kLongForm + path).c_str()));
  }
  EXPECT_TRUE(dir.Entries().empty());
  const char* kFiles[] = {"COM0.vkt",  "CONX.vkt", "console.vkt",
                          "LPT10.vkt", "a.con",    "nul_.dat"};
  for (const char* name : kFiles) {
    SCOPED_TRACE(name);
    EXPECT_EQ(1, WriteNewBytes(*platform, dir.Path(name)));
    EXPECT_EQ(1, platform->Exists(dir.Path(name).c_str()));
  }
}

// A file that holds a device's name (made in the long form, as other
// systems may) is refused with that reason, and nothing is written for it:
// never "old CON.vkt kept" where no such file is.
TEST(Win32PlatformTest, SourcesWithADevicesNameAreRefusedForIt) {
  TempDir dir;
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  const std::filesystem::path source = LongForm(dir.Path("CON.bmp"));
  WriteFile(source.string(), "BM");
  for (const std::string& path : {dir.Path("CON.bmp"), source.string()}) {
    SCOPED_TRACE(path);
    JobRequest request;
    request.path = path;
    const JobResult result = ConvertFile(*platform, request, nullptr);
    EXPECT_STREQ(kReasonDeviceName, result.reason);
    EXPECT_NE(JobOutcome::kKept, result.outcome);
    EXPECT_NE(JobOutcome::kWritten, result.outcome);
  }
  EXPECT_EQ(std::vector<std::string>{"CON.bmp"}, dir.Entries());
  std::filesystem::remove(source);
}

// UTF-8 paths name the files they spell, whatever the code page.
TEST(Win32PlatformTest, ReadsAndWritesNamesInAnyScript) {
  TempDir dir;
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  // "Ünïcödé 名前.vkt"
  const std::string name =
      "\xC3\x9Cn\xC3\xAF"
      "c\xC3\xB6"
      "d\xC3\xA9 \xE5\x90\x8D\xE5\x89\x8D.vkt";
  ASSERT_EQ(1, WriteNewBytes(*platform, dir.Path(name)));
  EXPECT_EQ(std::vector<std::string>{name}, dir.Entries());
  // The name on disk is the one meant, not its bytes in another code page.
  EXPECT_TRUE(std::filesystem::exists(
      dir.root() / std::filesystem::path(u8"\u00DCn\u00EFc\u00F6d\u00E9 "
                                         u8"\u540D\u524D.vkt")));
  std::unique_ptr<InputFile> file =
      platform->OpenForReading(dir.Path(name).c_str());
  ASSERT_TRUE(file);
  EXPECT_EQ(3u, file->Size());
}

// The processors counted are those the process's affinity leaves it: all
// it was started with, then one.
TEST(Win32PlatformTest, UsableProcessorsAreThoseTheAffinityLeaves) {
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  int allowed = 0;
  for (DWORD_PTR mask = process; mask; mask &= mask - 1)
    ++allowed;
  EXPECT_EQ(allowed, platform->UsableProcessors());
  const DWORD_PTR lowest = process & (~process + 1);
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
  const int pinned = platform->UsableProcessors();
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), process));
  EXPECT_EQ(1, pinned);
  EXPECT_EQ(allowed, platform->UsableProcessors());
}

}  // namespace
}  // namespace brassfinch

#endif  // _WIN32
