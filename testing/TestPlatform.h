#ifndef BRASSFINCH_TESTING_TEST_PLATFORM_H_
#define BRASSFINCH_TESTING_TEST_PLATFORM_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/ForwardingPlatform.h"

namespace brassfinch {

// The system's own platform, or another, with what the jobs do to it
// counted: for measuring what a job reads and writes. Beeps are counted
// instead of sounded.
class CountingPlatform : public ForwardingPlatform {
 public:
  CountingPlatform();
  explicit CountingPlatform(std::unique_ptr<Platform> inner)
      : ForwardingPlatform(std::move(inner)) {}

  std::unique_ptr<InputFile> OpenForReading(const char* path) override;
  int MoveOver(const char* from, const char* to) override;
  void Beep() override { ++beeps; }

  // Files opened for reading, and moved over another.
  uint64_t opens = 0;
  uint64_t moves = 0;
  // Bytes read from every file opened so far, and how often a read
  // position was set in them.
  uint64_t bytes_read = 0;
  int seeks = 0;
  int beeps = 0;
  // Held while a count grows: bands of one file are read on several
  // threads at once.
  std::mutex count_mutex;
};

// The system's platform, counted, with hooks to make the file calls fail.
class TestPlatform : public CountingPlatform {
 public:
  PathStyle Paths() const override;
  std::unique_ptr<InputFile> OpenForReading(const char* path) override;
  std::unique_ptr<OutputFile> CreateTemporaryBeside(
      const char* path,
      std::string* temp_path) override;
  int MoveOver(const char* from, const char* to) override;

  // Path rules to use instead of the system's, for testing them anywhere.
  std::unique_ptr<PathStyle> path_style;
  // Fault hooks.
  bool fail_open = false;
  bool fail_create = false;
  bool fail_move = false;
  bool fail_close = false;
  // Writes fail once this many bytes have been written; negative for never.
  long long write_budget = -1;
  // Every path opened for reading, in order.
  std::vector<std::string> opened;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTING_TEST_PLATFORM_H_
