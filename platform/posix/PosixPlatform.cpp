#include "platform/posix/PosixPlatform.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#if defined(__linux__)
#include <sched.h>
#endif
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace brassfinch {
namespace {

// Why the calling thread's last failed file call failed.
thread_local FileFault t_last_fault = FileFault::kNone;

// Keeps the cause of the failure that `error` (an errno value) names.
void RecordFault(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      t_last_fault = FileFault::kNotFound;
      break;
    case EISDIR:
      t_last_fault = FileFault::kFolder;
      break;
    case EACCES:
    case EPERM:
      t_last_fault = FileFault::kNoPermission;
      break;
    case EROFS:
    case ETXTBSY:
      t_last_fault = FileFault::kReadOnly;
      break;
    case ENAMETOOLONG:
      t_last_fault = FileFault::kNameTooLong;
      break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      t_last_fault = FileFault::kDiskFull;
      break;
    default:
      t_last_fault = FileFault::kOther;
      break;
  }
}

// Named temporaries that exist right now, so that a signal that ends the
// program can remove them first. The handler only reads slots that are
// whole (state 1) and calls unlink, which is safe in a handler.
constexpr int kTempSlots = 16;
struct TempSlot {
  std::atomic<int> state{0};  // 0 free, 2 being filled, 1 holds a name
  char name[PATH_MAX];
};
TempSlot g_temp_slots[kTempSlots];

void RememberTemporary(const std::string& name) {
  if (name.size() >= PATH_MAX)
    return;
  for (TempSlot& slot : g_temp_slots) {
    int expected = 0;
    if (slot.state.compare_exchange_strong(expected, 2)) {
      std::memcpy(slot.name, name.c_str(), name.size() + 1);
      slot.state.store(1);
      return;
    }
  }
}

void ForgetTemporary(const char* name) {
  for (TempSlot& slot : g_temp_slots) {
    int expected = 1;
    if (slot.state.load() == 1 && std::strcmp(slot.name, name) == 0 &&
        slot.state.compare_exchange_strong(expected, 2)) {
      slot.state.store(0);
      return;
    }
  }
}

extern "C" void RemoveTemporariesAndEnd(int signal_number) {
  for (TempSlot& slot : g_temp_slots) {
    if (slot.state.load() == 1)
      unlink(slot.name);
  }
  // Ends the program as the signal would have.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);
}

// SIGTERM and SIGINT end the program as before, but without leaving a
// temporary behind. A signal that the program was started ignoring (a
// background job's SIGINT) stays ignored.
void InstallTemporaryCleanup() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
      struct sigaction old = {};
      if (sigaction(signal_number, nullptr, &old) != 0 ||
          old.sa_handler != SIG_DFL)
        continue;
      struct sigaction action = {};
      action.sa_handler = RemoveTemporariesAndEnd;
      sigfillset(&action.sa_mask);
      sigaction(signal_number, &action, nullptr);
    }
  });
}

// A name for a temporary beside the target: ".bf", 12 random letters and
// digits, ".tmp". Hidden, and never a name a conversion writes.
std::string TemporaryName(const std::string& folder) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned char random[12];
  if (getrandom(random, sizeof(random), GRND_NONBLOCK) !=
      static_cast<ssize_t>(sizeof(random))) {
    // No entropy yet this early after boot: the clock and the process do.
    static std::atomic<unsigned> counter{0};
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                             (static_cast<unsigned long long>(getpid()) << 32) ^
                             (static_cast<unsigned long long>(counter++) << 20);
    for (unsigned char& byte : random) {
      mix = mix * 6364136223846793005ull + 1442695040888963407ull;
      byte = static_cast<unsigned char>(mix >> 56);
    }
  }
  std::string name = folder + ".bf";
  for (unsigned char byte : random)
    name += kDigits[byte % (sizeof(kDigits) - 1)];
  return name + ".tmp";
}

// 1 when an unnamed file can be given a name through /proc: the way to
// finish a file opened with O_TMPFILE without special privileges.
int CanNameUnnamedFiles() {
  static const int can = access("/proc/self/fd", X_OK) == 0;
  return can;
}

// Makes a folder's entries (a rename into it) reach the disk.
void SyncFolder(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const std::string folder =
      slash ? std::string(path, static_cast<size_t>(slash - path) + 1)
            : std::string(".");
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  fsync(fd);
  close(fd);
}

// Copies the user's extended attributes and the access control list of the
// file at `from` to the new file `fd`, as a copy that preserves them does.
// What cannot be copied (a file system without them) is left out.
void CopyAttributes(const char* from, int fd) {
  const ssize_t list_size = listxattr(from, nullptr, 0);
  if (list_size <= 0)
    return;
  std::vector<char> names(static_cast<size_t>(list_size));
  const ssize_t got = listxattr(from, names.data(), names.size());
  if (got <= 0)
    return;
  std::vector<char> value;
  for (size_t at = 0; at < static_cast<size_t>(got);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    if (std::strncmp(name, "user.", 5) != 0 &&
        std::strcmp(name, "system.posix_acl_access") != 0)
      continue;
    const ssize_t size = getxattr(from, name, nullptr, 0);
    if (size < 0)
      continue;
    value.resize(static_cast<size_t>(size));
    const ssize_t read = getxattr(from, name, value.data(), value.size());
    if (read >= 0)
      fsetxattr(fd, name, value.data(), static_cast<size_t>(read), 0);
  }
}

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~PosixInputFile() override { close(fd_); }

  size_t Read(void* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      ssize_t n = read(fd_, static_cast<char*>(buffer) + done, size - done);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

  int Seek(uint64_t offset) override {
    return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
  }

  uint64_t Size() const override { return size_; }

  size_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const uint64_t at = offset + done;
      if (at > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
        break;
      ssize_t n = pread(fd_, static_cast<char*>(buffer) + done, size - done,
                        static_cast<off_t>(at));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

  bool ReadsAtOnce() const override { return true; }

 private:
  int fd_;
  uint64_t size_;
};

// A new file being written. An unnamed one (O_TMPFILE) gets its name only
// once its bytes are on the disk, so a program ended at any moment before
// that leaves nothing behind: the output's own name where no file has it
// yet (`placed` is then called), else the temporary's, which is renamed
// over the old file.
class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(int fd,
                  std::string name_when_closed,
                  std::string output,
                  std::function<void()> placed)
      : fd_(fd),
        name_when_closed_(std::move(name_when_closed)),
        output_(std::move(output)),
        placed_(std::move(placed)) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0)
      close(fd_);
  }

  int Write(const void* data, size_t size) override {
    size_t done = 0;
    while (done < size) {
      ssize_t n =
          write(fd_, static_cast<const char*>(data) + done, size - done);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        RecordFault(n < 0 ? errno : ENOSPC);
        return 0;
      }
      done += static_cast<size_t>(n);
    }
    return 1;
  }

  // The bytes go to the disk before the file is closed, so that a rename
  // over the old file never puts an empty or partial one in its place after
  // a crash, and a full disk that the writes did not see shows here.
  int Close() override {
    int fd = fd_;
    fd_ = -1;
    if (fd < 0)
      return 0;
    int done = fsync(fd) == 0;
    if (done && !name_when_closed_.empty()) {
      char proc_path[64];
      std::snprintf(proc_path, sizeof(proc_path), "/proc/self/fd/%d", fd);
      // A link never replaces a file: one there keeps the name.
      if (linkat(AT_FDCWD, proc_path, AT_FDCWD, output_.c_str(),
                 AT_SYMLINK_FOLLOW) == 0) {
        placed_();
      } else {
        RememberTemporary(name_when_closed_);
        done = linkat(AT_FDCWD, proc_path, AT_FDCWD, name_when_closed_.c_str(),
                      AT_SYMLINK_FOLLOW) == 0;
        if (!done)
          ForgetTemporary(name_when_closed_.c_str());
      }
    }
    if (!done)
      RecordFault(errno);
    if (close(fd) != 0) {
      if (done)
        RecordFault(errno);
      return 0;
    }
    return done;
  }

 private:
  int fd_;
  // Empty for a file that has its name already.
  std::string name_when_closed_;
  std::string output_;
  std::function<void()> placed_;
};

}  // namespace

PathStyle PosixPlatform::Paths() const {
  return PathStyle{false, 0};
}

std::unique_ptr<InputFile> PosixPlatform::OpenForReading(const char* path) {
  // Non-blocking, so that a dropped pipe or device cannot hang the open;
  // only regular files are read.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    RecordFault(errno);
    return nullptr;
  }
  struct stat info = {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    t_last_fault =
        S_ISDIR(info.st_mode) ? FileFault::kFolder : FileFault::kOther;
    close(fd);
    return nullptr;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::make_unique<PosixInputFile>(fd,
                                          static_cast<uint64_t>(info.st_size));
}

int PosixPlatform::Exists(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0;
}

int PosixPlatform::IsProtected(const char* path) {
  struct stat info;
  if (lstat(path, &info) != 0)
    return 0;
  if (S_ISLNK(info.st_mode) && stat(path, &info) != 0)
    return 0;
  // Only a regular file is ever replaced, and only one that this user could
  // open for writing: the folder's permission to rename over it is not
  // enough. One without any write permission bit is kept from root too,
  // whom the system would let write anyway.
  return !S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0 ||
         faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0;
}

PosixPlatform::PosixPlatform() {
  // The mask can only be read by setting it. This runs before any thread of
  // the program's own can create files, so nothing sees the mask at 0.
  const mode_t mask = umask(0);
  umask(mask);
  new_file_mode_ = 0666 & ~mask;
}

std::unique_ptr<OutputFile> PosixPlatform::CreateTemporaryBeside(
    const char* path,
    std::string* temp_path) {
  std::string folder(path);
  const size_t slash = folder.rfind('/');
  folder.resize(slash == std::string::npos ? 0 : slash + 1);
  // Unnamed where the file system can, else under a hidden name of its own.
  std::string name = TemporaryName(folder);
  std::string name_when_closed;
  int fd = -1;
#ifdef O_TMPFILE
  if (CanNameUnnamedFiles()) {
    fd = open(folder.empty() ? "." : folder.c_str(),
              O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
      name_when_closed = name;
  }
#endif
  if (fd < 0) {
    name = folder + ".bfXXXXXX.tmp";
    fd = mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) {
      RecordFault(errno);
      return nullptr;
    }
    RememberTemporary(name);
  }
  // The replacement takes the place of the file at `path`, so it gets that
  // file's permission bits, and its owner and group where the system lets
  // us give them (as root, or a group we belong to); a new output gets the
  // usual mode of a new file. The owner goes first, since changing it
  // clears the set-id bits; those are kept only along with the owner.
  mode_t mode = new_file_mode_;
  struct stat old;
  const int replaces = stat(path, &old) == 0 && S_ISREG(old.st_mode);
  if (replaces) {
    const int same_owner = fchown(fd, old.st_uid, old.st_gid) == 0;
    mode = old.st_mode & (same_owner ? 07777 : 0777);
  }
  if (fchmod(fd, mode) != 0) {
    RecordFault(errno);
    close(fd);
    if (name_when_closed.empty())
      Remove(name.c_str());
    return nullptr;
  }
  // After the mode: an access control list sets the group bits itself.
  if (replaces)
    CopyAttributes(path, fd);
  *temp_path = name;
  auto placed = [this, name] {
    std::lock_guard<std::mutex> lock(placed_mutex_);
    placed_.push_back(name);
  };
  return std::make_unique<PosixOutputFile>(fd, std::move(name_when_closed),
                                           std::string(path), placed);
}

int PosixPlatform::MoveOver(const char* from, const char* to) {
  {
    std::lock_guard<std::mutex> lock(placed_mutex_);
    auto it = std::find(placed_.begin(), placed_.end(), from);
    if (it != placed_.end()) {
      // Already there under its own name.
      placed_.erase(it);
      SyncFolder(to);
      return 1;
    }
  }
  if (rename(from, to) != 0) {
    RecordFault(errno);
    return 0;
  }
  ForgetTemporary(from);
  // The new name, and the old file's end, reach the disk too.
  SyncFolder(to);
  return 1;
}

int PosixPlatform::Remove(const char* path) {
  {
    std::lock_guard<std::mutex> lock(placed_mutex_);
    placed_.erase(std::remove(placed_.begin(), placed_.end(), path),
                  placed_.end());
  }
  const int removed = unlink(path) == 0;
  ForgetTemporary(path);
  return removed;
}

int PosixPlatform::FileIdentity(const char* path, std::string* identity) {
  struct stat info;
  if (stat(path, &info) != 0)
    return 0;
  *identity = std::to_string(static_cast<unsigned long long>(info.st_dev)) +
              ":" +
              std::to_string(static_cast<unsigned long long>(info.st_ino));
  return 1;
}

int PosixPlatform::UsableProcessors() const {
#if defined(__linux__)
  // The call fails with EINVAL while the set is smaller than the kernel's.
  for (int size = 1024; size <= (1 << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (!set)
      return 0;
    const size_t bytes = CPU_ALLOC_SIZE(size);
    const int got = sched_getaffinity(0, bytes, set);
    const int error = errno;
    const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (got == 0 || error != EINVAL)
      return count;
  }
#endif
  return 0;
}

void PosixPlatform::Beep() {
  std::fputc('\a', stderr);
  std::fflush(stderr);
}

FileFault PosixPlatform::LastFault() const {
  return t_last_fault;
}

std::unique_ptr<Platform> MakeNativePlatform() {
  InstallTemporaryCleanup();
  return std::make_unique<PosixPlatform>();
}

}  // namespace brassfinch
