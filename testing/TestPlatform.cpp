/*
 * Wraps a platform in layers: TestPlatform applies its fault hooks, then calls CountingPlatform,
 * which counts and passes the call on through ForwardingPlatform. Files are wrapped as well, since
 * bytes read and the write budget are tracked call by call. The wrappers keep a plain pointer to
 * the platform, so it must outlive the files it opened.
 */
#include "testing/TestPlatform.h"

#include <algorithm>
#include <mutex>

namespace brassfinch {
namespace {

class CountingInputFile : public InputFile {
 public:
  CountingInputFile(std::unique_ptr<InputFile> inner, CountingPlatform* owner)
      : inner_(std::move(inner)), owner_(owner) {}
  size_t Read(void* buffer, size_t size) override {
    const size_t got = inner_->Read(buffer, size);
    owner_->bytes_read += got;
    return got;
  }
  int Seek(uint64_t offset) override {
    ++owner_->seeks;
    return inner_->Seek(offset);
  }
  uint64_t Size() const override { return inner_->Size(); }
  // Counted apart from seeks: a place given with the read is not one set.
  size_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
    const size_t got = inner_->ReadAt(offset, buffer, size);
    // Taken after the read, so threads read side by side and wait only to add their counts.
    std::lock_guard<std::mutex> lock(owner_->count_mutex);
    owner_->bytes_read += got;
    return got;
  }
  bool ReadsAtOnce() const override { return inner_->ReadsAtOnce(); }

 private:
  std::unique_ptr<InputFile> inner_;
  CountingPlatform* owner_;
};

// The budget belongs to the platform, so all files written through it draw on the same one.
class BudgetOutputFile : public OutputFile {
 public:
  BudgetOutputFile(std::unique_ptr<OutputFile> inner, TestPlatform* owner)
      : inner_(std::move(inner)), owner_(owner) {}
  int Write(const void* data, size_t size) override {
    if (owner_->write_budget >= 0) {
      // With a budget of 10, a first write of 8 leaves 2; a second stores 2 bytes and fails. The
      // budget then stays at 0, so further writes with data fail too.
      size_t allowed =
          std::min<size_t>(size, static_cast<size_t>(owner_->write_budget));
      owner_->write_budget -= static_cast<long long>(allowed);
      inner_->Write(data, allowed);
      if (allowed < size)
        return 0;
      return 1;
    }
    return inner_->Write(data, size);
  }
  int Close() override {
    // Closed even when the hook is set, so only the answer changes.
    int closed = inner_->Close();
    return owner_->fail_close ? 0 : closed;
  }

 private:
  std::unique_ptr<OutputFile> inner_;
  TestPlatform* owner_;
};

}  // namespace

CountingPlatform::CountingPlatform()
    : ForwardingPlatform(MakeNativePlatform()) {}

std::unique_ptr<InputFile> CountingPlatform::OpenForReading(const char* path) {
  std::unique_ptr<InputFile> file = ForwardingPlatform::OpenForReading(path);
  if (!file)
    return nullptr;
  ++opens;
  return std::make_unique<CountingInputFile>(std::move(file), this);
}

int CountingPlatform::MoveOver(const char* from, const char* to) {
  const int moved = ForwardingPlatform::MoveOver(from, to);
  moves += static_cast<uint64_t>(moved);
  return moved;
}

PathStyle TestPlatform::Paths() const {
  return path_style ? *path_style : CountingPlatform::Paths();
}

std::unique_ptr<InputFile> TestPlatform::OpenForReading(const char* path) {
  // Noted before the hook, so failed attempts are listed here though `opens` leaves them out.
  opened.push_back(path);
  if (fail_open)
    return nullptr;
  return CountingPlatform::OpenForReading(path);
}

std::unique_ptr<OutputFile> TestPlatform::CreateTemporaryBeside(
    const char* path,
    std::string* temp_path) {
  if (fail_create)
    return nullptr;
  std::unique_ptr<OutputFile> file =
      CountingPlatform::CreateTemporaryBeside(path, temp_path);
  if (!file)
    return nullptr;
  return std::make_unique<BudgetOutputFile>(std::move(file), this);
}

int TestPlatform::MoveOver(const char* from, const char* to) {
  // The hook leaves both files as they were, and the move uncounted.
  return fail_move ? 0 : CountingPlatform::MoveOver(from, to);
}

}  // namespace brassfinch
