// The POSIX file layer: what a replaced output keeps of the file it
// replaces, and what a new one gets.
#ifndef _WIN32

#include "platform/posix/PosixPlatform.h"

#include <fcntl.h>
#if defined(__linux__)
#include <sched.h>
#endif
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// 1 when the folder takes files without a name (O_TMPFILE).
int FolderTakesUnnamedFiles(const std::string& folder) {
#ifdef O_TMPFILE
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0)
    return 0;
  close(fd);
  return 1;
#else
  return 0;
#endif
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
  EXPECT_EQ(".bf", first.substr(first.rfind('/') + 1, 3));
  // Where the folder takes unnamed files, nothing is named until the bytes
  // are on the disk; a temporary dropped unclosed leaves nothing. As no
  // file has the output's name, the finished file takes it at once: no
  // other name is ever seen.
  if (FolderTakesUnnamedFiles(dir.root().string())) {
    EXPECT_TRUE(dir.Entries().empty());
    ASSERT_EQ(1, a->Write(kNewBytes, sizeof(kNewBytes)));
    ASSERT_EQ(1, a->Close());
    b.reset();
    EXPECT_EQ(std::vector<std::string>{"x.vkt"}, dir.Entries());
  } else {
    EXPECT_EQ(2u, dir.Entries().size());
    a->Close();
    b.reset();
    EXPECT_EQ(1, platform.Remove(second.c_str()));
  }
  EXPECT_EQ(1, platform.MoveOver(first.c_str(), dir.Path("x.vkt").c_str()));
  EXPECT_EQ(std::vector<std::string>{"x.vkt"}, dir.Entries());
  EXPECT_EQ(Bytes({'n', 'e', 'w'}), ReadFile(dir.Path("x.vkt")));

  // Over a file that is there, the finished temporary is named and then
  // moved over it.
  auto c = platform.CreateTemporaryBeside(dir.Path("x.vkt").c_str(), &first);
  ASSERT_TRUE(c);
  ASSERT_EQ(1, c->Write("newer", 5));
  ASSERT_EQ(1, c->Close());
  EXPECT_EQ(2u, dir.Entries().size());
  EXPECT_EQ(Bytes({'n', 'e', 'w'}), ReadFile(dir.Path("x.vkt")));
  EXPECT_EQ(1, platform.MoveOver(first.c_str(), dir.Path("x.vkt").c_str()));
  EXPECT_EQ(std::vector<std::string>{"x.vkt"}, dir.Entries());
  EXPECT_EQ(Bytes({'n', 'e', 'w', 'e', 'r'}), ReadFile(dir.Path("x.vkt")));
}

// Runs `check` in a child process as the user nobody; its result is the
// child's exit status.
int RunAsNobody(const std::function<int()>& check) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0)
      _exit(99);
    _exit(check());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST(PosixPlatformTest, FileTheUserMayNotWriteIsProtected) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  // A folder the user may write, holding root's files.
  ASSERT_EQ(0, chmod(dir.root().c_str(), 0777));
  static const struct {
    const char* name;
    mode_t mode;
    int is_protected;
  } kCases[] = {
      {"root-0644.vkt", 0644, 1},  // renaming over it would be allowed
      {"root-0666.vkt", 0666, 0},  // everybody may write it
      {"root-0444.vkt", 0444, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.name);
    WriteFile(path, std::string("old"));
    ASSERT_EQ(0, chmod(path.c_str(), c.mode));
    EXPECT_EQ(c.is_protected, RunAsNobody([&] {
                PosixPlatform platform;
                const int is_protected = platform.IsProtected(path.c_str());
                const int replaced = Replace(platform, path);
                return is_protected == !replaced ? is_protected : 7;
              }));
    EXPECT_EQ(c.is_protected ? Bytes({'o', 'l', 'd'}) : Bytes({'n', 'e', 'w'}),
              ReadFile(path));
  }
}

TEST(PosixPlatformTest, ReplacedFileKeepsUserAttributesAndAccessList) {
  TempDir dir;
  PosixPlatform platform;
  const std::string path = dir.Path("out.vkt");
  WriteFile(path, std::string("old"));
  if (setxattr(path.c_str(), "user.origin", "camera", 6, 0) != 0)
    GTEST_SKIP() << "no user attributes on this file system";
  const int has_acl =
      std::system(("setfacl -m u:65534:rw " + path + " 2>/dev/null").c_str()) ==
      0;
  struct stat before = StatOf(path);
  ASSERT_EQ(1, Replace(platform, path));
  EXPECT_EQ(Bytes({'n', 'e', 'w'}), ReadFile(path));
  char value[16] = {};
  ASSERT_EQ(6, getxattr(path.c_str(), "user.origin", value, sizeof(value)));
  EXPECT_STREQ("camera", value);
  EXPECT_EQ(before.st_mode, StatOf(path).st_mode);
  if (has_acl) {
    EXPECT_LT(0, getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0));
  }
  EXPECT_EQ(std::vector<std::string>{"out.vkt"}, dir.Entries());
}

TEST(PosixPlatformTest, FullDiskIsNotWrittenAndKeepsTheOldFile) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to mount a small file system";
  TempDir dir;
  const std::string mount_point = dir.Path("small");
  ASSERT_EQ(0, mkdir(mount_point.c_str(), 0755));
  if (std::system(
          ("mount -t tmpfs -o size=64k tmpfs " + mount_point + " 2>/dev/null")
              .c_str()) != 0)
    GTEST_SKIP() << "cannot mount here";
  const std::string path = mount_point + "/out.vkt";
  WriteFile(path, std::string("old"));
  // Fill the rest of the file system.
  {
    std::FILE* filler = std::fopen((mount_point + "/filler").c_str(), "wb");
    ASSERT_TRUE(filler);
    std::vector<char> block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size())
      ;
    std::fclose(filler);
  }
  PosixPlatform platform;
  std::vector<unsigned char> big(16384, 0x55);
  const int written =
      WriteFileSafely(platform, path.c_str(), big.data(), big.size());
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(mount_point))
    entries.push_back(entry.path().filename().string());
  const Bytes kept = ReadFile(path);
  std::system(("umount " + mount_point).c_str());
  EXPECT_EQ(0, written);
  EXPECT_EQ(Bytes({'o', 'l', 'd'}), kept);
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ((std::vector<std::string>{"filler", "out.vkt"}), entries);
}

TEST(PosixPlatformTest, TermSignalRemovesANamedTemporary) {
  TempDir dir;
  const std::string target = dir.Path("x.vkt");
  // An old output, so that the new one needs a name of its own before it
  // replaces it.
  WriteFile(target, std::string("old"));
  const pid_t child = fork();
  if (child == 0) {
    std::unique_ptr<Platform> platform = MakeNativePlatform();
    std::string temp_path;
    auto temp = platform->CreateTemporaryBeside(target.c_str(), &temp_path);
    // Written and closed, so named, but not yet moved into place.
    if (!temp || !temp->Write(kNewBytes, sizeof(kNewBytes)) || !temp->Close())
      _exit(3);
    if (access(temp_path.c_str(), F_OK) != 0)
      _exit(4);
    raise(SIGTERM);
    _exit(5);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(SIGTERM, WTERMSIG(status));
  EXPECT_EQ(std::vector<std::string>{"x.vkt"}, dir.Entries());
  EXPECT_EQ(Bytes({'o', 'l', 'd'}), ReadFile(target));
}

#if defined(__linux__)
// The processors counted are those the calling thread may run on, as
// taskset or a container's processor set leaves them: asked on a thread
// of its own, given one processor, then two where there are two.
TEST(PosixPlatformTest, UsableProcessorsAreThoseTheAffinityLeaves) {
  PosixPlatform platform;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(0, sched_getaffinity(0, sizeof(allowed), &allowed));
  EXPECT_EQ(CPU_COUNT(&allowed), platform.UsableProcessors());
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed))
      cpus.push_back(cpu);
  }
  for (size_t given = 1; given <= std::min<size_t>(2, cpus.size()); ++given) {
    SCOPED_TRACE(testing::Message() << given << " processors given");
    int counted = -1;
    std::thread pinned([&] {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (size_t i = 0; i < given; ++i)
        CPU_SET(cpus[i], &set);
      if (sched_setaffinity(0, sizeof(set), &set) == 0)
        counted = platform.UsableProcessors();
    });
    pinned.join();
    EXPECT_EQ(static_cast<int>(given), counted);
  }
  // The thread's own set changed, not the process's.
  EXPECT_EQ(CPU_COUNT(&allowed), platform.UsableProcessors());
}
#endif

}  // namespace
}  // namespace brassfinch

#endif  // _WIN32
