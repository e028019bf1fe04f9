#ifndef BRASSFINCH_TESTING_MEMORY_PLATFORM_H_
#define BRASSFINCH_TESTING_MEMORY_PLATFORM_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Platform.h"

namespace brassfinch {

// A file read from bytes in memory, which outlive it.
class MemoryInputFile : public InputFile {
 public:
  explicit MemoryInputFile(const std::vector<unsigned char>& bytes)
      : bytes_(bytes) {}
  size_t Read(void* buffer, size_t size) override;
  int Seek(uint64_t offset) override;
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, void* buffer, size_t size) override;
  bool ReadsAtOnce() const override { return true; }

 private:
  const std::vector<unsigned char>& bytes_;
  size_t pos_ = 0;
};

// A file written by appending to bytes in memory.
class MemoryOutputFile : public OutputFile {
 public:
  explicit MemoryOutputFile(std::vector<unsigned char>* bytes)
      : bytes_(bytes) {}
  int Write(const void* data, size_t size) override;
  int Close() override { return 1; }

 private:
  std::vector<unsigned char>* bytes_;
};

// A platform whose files live in memory: for driving the jobs from fuzzers
// and benchmarks without the file system's cost or noise.
class MemoryPlatform : public Platform {
 public:
  using Bytes = std::vector<unsigned char>;

  PathStyle Paths() const override { return style; }
  std::unique_ptr<InputFile> OpenForReading(const char* path) override;
  int Exists(const char* path) override;
  int IsProtected(const char* path) override;
  std::unique_ptr<OutputFile> CreateTemporaryBeside(
      const char* path,
      std::string* temp_path) override;
  int MoveOver(const char* from, const char* to) override;
  int Remove(const char* path) override;
  void Beep() override { ++beeps; }

  PathStyle style;
  std::map<std::string, Bytes> files;
  std::set<std::string> protected_paths;
  int beeps = 0;

 private:
  unsigned temp_counter_ = 0;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTING_MEMORY_PLATFORM_H_
