#include "platform/posix/PosixPlatform.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace brassfinch {
namespace {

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
      if (n <= 0)
        return 0;
      done += static_cast<size_t>(n);
    }
    return 1;
  }

  int Close() override {
    int fd = fd_;
    fd_ = -1;
    return fd >= 0 && close(fd) == 0;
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
  if (fd < 0)
    return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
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

std::unique_ptr<OutputFile> PosixPlatform::CreateTemporaryBeside(
    const char* path,
    std::string* temp_path) {
  std::string folder(path);
  size_t slash = folder.rfind('/');
  folder =
      slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  const unsigned long long seed = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[48];
    std::snprintf(name, sizeof(name), ".bf%08llx%04x.tmp",
                  (seed ^ static_cast<unsigned long long>(getpid()) << 20) &
                      0xFFFFFFFFull,
                  ++temp_counter_ & 0xFFFFu);
    std::string candidate = folder + name;
    int fd = open(candidate.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      *temp_path = candidate;
      return std::make_unique<PosixOutputFile>(fd);
    }
    if (errno != EEXIST)
      return nullptr;
  }
  return nullptr;
}

int PosixPlatform::MoveOver(const char* from, const char* to) {
  return rename(from, to) == 0;
}

int PosixPlatform::Remove(const char* path) {
  return unlink(path) == 0;
}

void PosixPlatform::Beep() {
  std::fputc('\a', stderr);
  std::fflush(stderr);
}

std::unique_ptr<Platform> MakeNativePlatform() {
  return std::make_unique<PosixPlatform>();
}

}  // namespace brassfinch
