// The Windows file layer, run as a Windows program (under Wine on Linux).
#ifdef _WIN32

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "base/Platform.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

const unsigned char kNewBytes[] = {'n', 'e', 'w'};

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
  EXPECT_EQ(dir.root(), std::filesystem::path(first_path).parent_path());
  EXPECT_EQ(dir.root(), std::filesystem::path(second_path).parent_path());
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

// A file whose path just fits is replaced too: its temporary name is cut to
// what the folder leaves room for.
TEST(Win32PlatformTest, ReplacesFilesAtTheLengthLimit) {
  const size_t limit = MakeNativePlatform()->Paths().max_length;
  ASSERT_EQ(259u, limit);
  for (size_t name_length : {4u, 5u, 12u, 19u, 20u, 40u}) {
    SCOPED_TRACE(name_length);
    TempDir dir;
    std::unique_ptr<Platform> platform = MakeNativePlatform();
    const std::string root = dir.root().string();
    // root + "\" + folder + "\" + name is exactly the limit.
    ASSERT_LT(root.size() + 2 + name_length, limit);
    const std::string folder =
        root + "\\" + std::string(limit - root.size() - 2 - name_length, 'f');
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path =
        folder + "\\" + std::string(name_length - 4, 'n') + ".vkt";
    ASSERT_EQ(limit, path.size());

    EXPECT_EQ(1, WriteNewBytes(*platform, path));
    EXPECT_EQ(1, WriteNewBytes(*platform, path));
    EXPECT_EQ(Bytes({'n', 'e', 'w'}), ReadFile(path));
    std::vector<std::string> entries;
    for (auto& entry : std::filesystem::directory_iterator(folder))
      entries.push_back(entry.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{path.substr(folder.size() + 1)},
              entries);
  }
}

// Under the program's manifest the narrow calls carry UTF-8.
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

}  // namespace
}  // namespace brassfinch

#endif  // _WIN32
