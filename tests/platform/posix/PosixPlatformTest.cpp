// The POSIX file layer: what a replaced output keeps of the file it
// replaces, and what a new one gets.
#ifndef _WIN32

#include "platform/posix/PosixPlatform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "base/FileIo.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

const unsigned char kNewBytes[] = {'n', 'e', 'w'};

struct stat StatOf(const std::string& path) {
  struct stat info = {};
  EXPECT_EQ(0, stat(path.c_str(), &info)) << path;
  return info;
}

int Replace(Platform& platform, const std::string& path) {
  return WriteFileSafely(platform, path.c_str(), kNewBytes, sizeof(kNewBytes));
}

TEST(PosixPlatformTest, ReplacedFileKeepsItsPermissionBits) {
  TempDir dir;
  PosixPlatform platform;
  for (mode_t mode : {0640, 0600, 0664, 0604, 0200, 0755}) {
    SCOPED_TRACE(testing::Message() << std::oct << mode);
    const std::string path = dir.Path("out.vkt");
    WriteFile(path, std::string("old"));
    ASSERT_EQ(0, chmod(path.c_str(), mode));
    ASSERT_EQ(1, Replace(platform, path));
    EXPECT_EQ(Bytes({'n', 'e', 'w'}), ReadFile(path));
    EXPECT_EQ(mode, StatOf(path).st_mode & 07777);
    EXPECT_EQ(std::vector<std::string>{"out.vkt"}, dir.Entries());
  }
}

TEST(PosixPlatformTest, NewFileGetsTheModeTheMaskLeaves) {
  TempDir dir;
  for (mode_t mask : {022, 077, 002}) {
    SCOPED_TRACE(testing::Message() << std::oct << mask);
    // The platform reads the mask when it is made.
    const mode_t before = umask(mask);
    PosixPlatform platform;
    umask(before);
    const std::string path = dir.Path("new" + std::to_string(mask) + ".vkt");
    ASSERT_EQ(1, Replace(platform, path));
    EXPECT_EQ(0666 & ~mask, StatOf(path).st_mode & 07777);
  }
}

TEST(PosixPlatformTest, ReplacedFileKeepsItsOwnerAndGroupWhereAllowed) {
  if (geteuid() != 0)
    GTEST_SKIP() << "only root may give a file to another owner";
  TempDir dir;
  PosixPlatform platform;
  const std::string path = dir.Path("out.dat");
  WriteFile(path, std::string("old"));
  ASSERT_EQ(0, chown(path.c_str(), 1234, 5678));
  ASSERT_EQ(0, chmod(path.c_str(), 0640));
  ASSERT_EQ(1, Replace(platform, path));
  const struct stat info = StatOf(path);
  EXPECT_EQ(1234u, info.st_uid);
  EXPECT_EQ(5678u, info.st_gid);
  EXPECT_EQ(0640u, info.st_mode & 07777);
}

TEST(PosixPlatformTest, TemporaryFilesHaveFreshNamesBesideTheTarget) {
  TempDir dir;
  PosixPlatform platform;
  std::string first, second;
  auto a = platform.CreateTemporaryBeside(dir.Path("x.vkt").c_str(), &first);
  auto b = platform.CreateTemporaryBeside(dir.Path("x.vkt").c_str(), &second);
  ASSERT_TRUE(a && b);
  EXPECT_NE(first, second);
  EXPECT_EQ(dir.root().string(), first.substr(0, first.rfind('/')));
  EXPECT_EQ(2u, dir.Entries().size());
  EXPECT_EQ(1, platform.Remove(first.c_str()));
  EXPECT_EQ(1, platform.Remove(second.c_str()));
}

}  // namespace
}  // namespace brassfinch

#endif  // _WIN32
