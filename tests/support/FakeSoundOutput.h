#ifndef BRASSFINCH_TESTS_SUPPORT_FAKE_SOUND_OUTPUT_H_
#define BRASSFINCH_TESTS_SUPPORT_FAKE_SOUND_OUTPUT_H_

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/SoundOutput.h"

namespace brassfinch {

// A sound output that records what it was asked and answers as told.
class FakeSoundOutput : public SoundOutput {
 public:
  struct Log {
    std::mutex mutex;
    std::vector<std::vector<unsigned char>> played;
    int stops = 0;
    std::atomic<int> starts{1};   // what Play returns
    std::atomic<int> playing{1};  // what IsPlaying says once started
    std::atomic<int> play_delay_ms{0};
  };
  explicit FakeSoundOutput(std::shared_ptr<Log> log) : log_(std::move(log)) {}

  int Play(const unsigned char* wav, size_t size) override {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(log_->play_delay_ms.load()));
    std::lock_guard<std::mutex> lock(log_->mutex);
    log_->played.emplace_back(wav, wav + size);
    started_ = log_->starts.load();
    return started_;
  }
  void Stop() override {
    std::lock_guard<std::mutex> lock(log_->mutex);
    ++log_->stops;
    started_ = 0;
  }
  int IsPlaying() override { return started_ && log_->playing.load(); }

 private:
  std::shared_ptr<Log> log_;
  int started_ = 0;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_FAKE_SOUND_OUTPUT_H_
