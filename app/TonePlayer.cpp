/*
 * Plays one tone at a time on a thread that lives as long as the player. Play and Stop only fill a
 * single request slot under the mutex and wake that thread, so a newer request replaces one not
 * yet taken. Run takes the request, lets Carry render and start the sound with the mutex released,
 * then records the outcome for state() to report.
 */
#include "app/TonePlayer.h"

#include <chrono>
#include <new>

#include "ringtone/TonePerformance.h"

namespace brassfinch {
namespace {

// How often the player's thread asks the sound output whether the sound
// has ended.
constexpr auto kPollInterval = std::chrono::milliseconds(100);

}  // namespace

int BuildToneWav(const ToneDetails& tone, WavFile* out) {
  // A performance is too large for the stack of a thread.
  std::unique_ptr<TonePerformance> performance(new (std::nothrow)
                                                   TonePerformance);
  return performance && PerformWrittenTone(tone, performance.get()) &&
         BuildWavFile(*performance, out);
}

TonePlayer::TonePlayer(std::unique_ptr<SoundOutput> output)
    : output_(output ? std::move(output)
                     : std::make_unique<SilentSoundOutput>()) {
  // Started in the body, when every member Run uses is already initialised.
  thread_ = std::thread(&TonePlayer::Run, this);
}

TonePlayer::~TonePlayer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void TonePlayer::Play(const ToneDetails& tone) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    request_.play = true;
    request_.tone = tone;
    has_request_ = true;
    ++serial_;
    state_ = State::kStarting;
  }
  wake_.notify_all();
}

void TonePlayer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Failure states pass this test, so a Stop after kNoOutput or kNoMemory resets the state to
    // kIdle.
    if (state_ == State::kIdle && !has_request_)
      return;
    request_.play = false;
    has_request_ = true;
    ++serial_;
    state_ = State::kIdle;
  }
  wake_.notify_all();
}

TonePlayer::State TonePlayer::state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

int TonePlayer::Busy() const {
  const State now = state();
  return now == State::kStarting || now == State::kPlaying;
}

TonePlayer::State TonePlayer::Carry(const Request& request) {
  output_->Stop();
  if (!request.play)
    return State::kIdle;
  WavFile wav;
  if (!BuildToneWav(request.tone, &wav))
    return State::kNoMemory;
  return output_->Play(wav.bytes.get(), wav.size) ? State::kPlaying
                                                  : State::kNoOutput;
}

void TonePlayer::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    // The mutex is free during the wait. A request made while Carry ran is found at once through
    // has_request_, even though its notify met no waiter; a timeout leads to the poll below.
    wake_.wait_for(lock, kPollInterval,
                   [this] { return quit_ || has_request_; });
    if (quit_)
      break;
    if (has_request_) {
      const Request request = std::move(request_);
      // Example: Play makes the serial 1 and Carry starts rendering; Stop makes it 2 and sets
      // kIdle. The outcome of 1 is then dropped, and the next pass carries out the Stop.
      const uint64_t serial = serial_;
      has_request_ = false;
      lock.unlock();
      const State outcome = Carry(request);
      lock.lock();
      // A request that came meanwhile decides the state.
      if (serial == serial_)
        state_ = outcome;
      continue;
    }
    if (state_ != State::kPlaying)
      continue;
    lock.unlock();
    const int playing = output_->IsPlaying();
    lock.lock();
    // Checked again because a Play may have set kStarting while the mutex was free.
    if (!playing && state_ == State::kPlaying && !has_request_)
      state_ = State::kIdle;
  }
  lock.unlock();
  output_->Stop();
}

const char* PlayerStateWords(TonePlayer::State state) {
  switch (state) {
    case TonePlayer::State::kIdle:
      break;
    case TonePlayer::State::kStarting:
      return "starting";
    case TonePlayer::State::kPlaying:
      return "playing";
    case TonePlayer::State::kNoOutput:
      return "no sound output";
    case TonePlayer::State::kNoMemory:
      return "too long to play";
  }
  return "";
}

}  // namespace brassfinch
