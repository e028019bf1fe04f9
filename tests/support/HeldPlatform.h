#ifndef BRASSFINCH_TESTS_SUPPORT_HELD_PLATFORM_H_
#define BRASSFINCH_TESTS_SUPPORT_HELD_PLATFORM_H_

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "testing/BmpBuilder.h"
#include "testing/TestFiles.h"
#include "testing/TestPlatform.h"

namespace brassfinch {

// The real platform, except that reads of one file wait, from their second
// call on, until the test lets them go on: a job held in the middle of a
// picture.
class HeldPlatform : public TestPlatform {
 public:
  explicit HeldPlatform(std::string held) : held_(std::move(held)) {}

  std::unique_ptr<InputFile> OpenForReading(const char* path) override {
    std::unique_ptr<InputFile> file = TestPlatform::OpenForReading(path);
    if (file && held_ == path)
      return std::make_unique<HeldFile>(std::move(file), this);
    return file;
  }

  void WaitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10),
                      [&] { return held_now_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  class HeldFile : public InputFile {
   public:
    HeldFile(std::unique_ptr<InputFile> inner, HeldPlatform* owner)
        : inner_(std::move(inner)), owner_(owner) {}
    size_t Read(void* buffer, size_t size) override {
      if (++reads_ == 2)
        owner_->Hold();
      return inner_->Read(buffer, size);
    }
    int Seek(uint64_t offset) override { return inner_->Seek(offset); }
    uint64_t Size() const override { return inner_->Size(); }

   private:
    std::unique_ptr<InputFile> inner_;
    HeldPlatform* owner_;
    int reads_ = 0;
  };

  void Hold() {
    std::unique_lock<std::mutex> lock(mutex_);
    held_now_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(10),
                      [&] { return released_; });
  }

  std::string held_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_now_ = false;
  bool released_ = false;
};

// A one-bit bitmap of 2000 x 2000 pixels, all white: read in many blocks of
// rows, so that a job on it can be held and stopped in the middle.
inline Bytes LongJobBitmap() {
  BmpLayout layout;
  layout.width = 2000;
  layout.height = 2000;
  layout.bits = 1;
  layout.palette = PaletteBytes({0xFFFFFF, 0});
  Bytes file = MakeBmp(layout);
  file.resize(file.size() + 252 * 2000, 0);
  return file;
}

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_HELD_PLATFORM_H_
