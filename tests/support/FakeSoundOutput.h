#ifndef BRASSFINCH_TESTS_SUPPORT_FAKE_SOUND_OUTPUT_H_
#define BRASSFINCH_TESTS_SUPPORT_FAKE_SOUND_OUTPUT_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/SoundOutput.h"

namespace brassfinch {

// A sound output that records what it was asked and answers as told. With
// `held` set, Play waits, before it answers, until the test lets it go on:
// a sound server that is slow to answer.
class FakeSoundOutput : public SoundOutput {
 public:
  struct Log {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<unsigned char>> played;
    int stops = 0;
    std::atomic<int> starts{1};   // what Play returns
    std::atomic<int> playing{1};  // what IsPlaying says once started
    bool held = false;
    bool play_waiting = false;

    // Waits up to ten seconds for `done`, called under the lock.
    template <typename Done>
    bool WaitUntil(Done done) {
      std::unique_lock<std::mutex> lock(mutex);
      return changed.wait_for(lock, std::chrono::seconds(10), done);
    }
    void Release() {
      std::lock_guard<std::mutex> lock(mutex);
      held = false;
      changed.notify_all();
    }
  };
  explicit FakeSoundOutput(std::shared_ptr<Log> log) : log_(std::move(log)) {}

  int Play(const unsigned char* wav, size_t size) override {
    std::unique_lock<std::mutex> lock(log_->mutex);
    log_->play_waiting = true;
    log_->changed.notify_all();
    log_->changed.wait(lock, [this] { return !log_->held; });
    log_->play_waiting = false;
    log_->played.emplace_back(wav, wav + size);
    log_->changed.notify_all();
    started_ = log_->starts.load();
    return started_;
  }
  void Stop() override {
    std::lock_guard<std::mutex> lock(log_->mutex);
    ++log_->stops;
    log_->changed.notify_all();
    started_ = 0;
  }
  int IsPlaying() override { return started_ && log_->playing.load(); }

 private:
  std::shared_ptr<Log> log_;
  int started_ = 0;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_FAKE_SOUND_OUTPUT_H_
