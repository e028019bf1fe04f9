#include "platform/posix/PosixPlatform.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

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

 private:
  int fd_;
  uint64_t size_;
};

class PosixOutputFile : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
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

  int Close() override {
    int fd = fd_;
    fd_ = -1;
    if (fd < 0)
      return 0;
    if (close(fd) != 0) {
      RecordFault(errno);
      return 0;
    }
    return 1;
  }

 private:
  int fd_;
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
  // Only a regular file is ever replaced, and only one that has at least
  // one write permission bit: the system would let root write anyway.
  return !S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0;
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
  std::string name(path);
  const size_t slash = name.rfind('/');
  name.resize(slash == std::string::npos ? 0 : slash + 1);
  static constexpr char kSuffix[] = ".tmp";
  name += ".bfXXXXXX";
  name += kSuffix;
  const int fd = mkostemps(name.data(), sizeof(kSuffix) - 1, O_CLOEXEC);
  if (fd < 0) {
    RecordFault(errno);
    return nullptr;
  }
  // The replacement takes the place of the file at `path`, so it gets that
  // file's permission bits, and its owner and group where the system lets
  // us give them (as root, or a group we belong to); a new output gets the
  // usual mode of a new file. The owner goes first, since changing it
  // clears the set-id bits; those are kept only along with the owner.
  mode_t mode = new_file_mode_;
  struct stat old;
  if (stat(path, &old) == 0 && S_ISREG(old.st_mode)) {
    const int same_owner = fchown(fd, old.st_uid, old.st_gid) == 0;
    mode = old.st_mode & (same_owner ? 07777 : 0777);
  }
  if (fchmod(fd, mode) != 0) {
    RecordFault(errno);
    close(fd);
    unlink(name.c_str());
    return nullptr;
  }
  *temp_path = name;
  return std::make_unique<PosixOutputFile>(fd);
}

int PosixPlatform::MoveOver(const char* from, const char* to) {
  if (rename(from, to) != 0) {
    RecordFault(errno);
    return 0;
  }
  return 1;
}

int PosixPlatform::Remove(const char* path) {
  return unlink(path) == 0;
}

void PosixPlatform::Beep() {
  std::fputc('\a', stderr);
  std::fflush(stderr);
}

FileFault PosixPlatform::LastFault() const {
  return t_last_fault;
}

std::unique_ptr<Platform> MakeNativePlatform() {
  return std::make_unique<PosixPlatform>();
}

}  // namespace brassfinch
