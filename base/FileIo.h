#ifndef BRASSFINCH_BASE_FILE_IO_H_
#define BRASSFINCH_BASE_FILE_IO_H_

#include <cstddef>
#include <memory>

#include "base/Platform.h"

namespace brassfinch {

// The first bytes of a file. `bytes` has room for the limit asked for plus
// one; the byte at `count` is always 0, so text can be read as a terminated
// string. Only the first `count` bytes came from the file.
struct FileHead {
  std::unique_ptr<unsigned char[]> bytes;
  size_t count = 0;
};

// Reads at most `limit` bytes from the start of an existing file. Returns 0
// when the file cannot be opened or no memory can be had; a read error is
// not reported, the count just says how many bytes arrived.
int ReadFileHead(Platform& platform,
                 const char* path,
                 size_t limit,
                 FileHead* head);

// Replaces the file at `path` with `size` bytes of `data`, or creates it.
// The bytes go to a new file beside it, which is moved over the old one only
// once every byte is written, so a failed write never leaves a damaged
// file. A protected file (see Platform::IsProtected) is left alone. Returns
// 1 when the file holds the new bytes, 0 when it holds what it held before;
// no temporary file is left behind either way.
int WriteFileSafely(Platform& platform,
                    const char* path,
                    const unsigned char* data,
                    size_t size);

// An input file that adds the bytes it reads to a counter: for measuring
// what a job reads.
class CountingInputFile : public InputFile {
 public:
  CountingInputFile(std::unique_ptr<InputFile> inner, uint64_t* count)
      : inner_(std::move(inner)), count_(count) {}
  size_t Read(void* buffer, size_t size) override {
    const size_t n = inner_->Read(buffer, size);
    *count_ += n;
    return n;
  }
  int Seek(uint64_t offset) override { return inner_->Seek(offset); }
  uint64_t Size() const override { return inner_->Size(); }

 private:
  std::unique_ptr<InputFile> inner_;
  uint64_t* count_;
};

// Passes every call on to another platform and notes whether a file could
// not be opened for reading: how a job learns that its source was gone,
// locked or no file at all.
class OpenFailureWatch : public Platform {
 public:
  explicit OpenFailureWatch(Platform& inner) : inner_(inner) {}

  PathStyle Paths() const override { return inner_.Paths(); }
  std::unique_ptr<InputFile> OpenForReading(const char* path) override {
    std::unique_ptr<InputFile> file = inner_.OpenForReading(path);
    if (!file)
      open_failed_ = 1;
    return file;
  }
  int Exists(const char* path) override { return inner_.Exists(path); }
  int IsProtected(const char* path) override {
    return inner_.IsProtected(path);
  }
  std::unique_ptr<OutputFile> CreateTemporaryBeside(
      const char* path,
      std::string* temp_path) override {
    return inner_.CreateTemporaryBeside(path, temp_path);
  }
  int MoveOver(const char* from, const char* to) override {
    return inner_.MoveOver(from, to);
  }
  int Remove(const char* path) override { return inner_.Remove(path); }
  void Beep() override { inner_.Beep(); }

  int open_failed() const { return open_failed_; }

 private:
  Platform& inner_;
  int open_failed_ = 0;
};

// Writes the output of a job that read its source through `watch`. A source
// that could not be opened still gives an output, but never in place of one
// that is already there: a locked or vanished source must not wipe out the
// result of an earlier conversion.
int WriteJobOutput(OpenFailureWatch& watch,
                   const char* path,
                   const unsigned char* data,
                   size_t size);

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_FILE_IO_H_
