#ifndef BRASSFINCH_BASE_MEMORY_PLATFORM_H_
#define BRASSFINCH_BASE_MEMORY_PLATFORM_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Platform.h"

namespace brassfinch {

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

#endif  // BRASSFINCH_BASE_MEMORY_PLATFORM_H_
