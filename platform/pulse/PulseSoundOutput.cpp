// Sound output through the desktop's sound server, with PulseAudio's simple
// interface. Its calls block, so each sound plays on a thread of its own;
// the caller only ever waits a bounded time for that thread.

#include <pulse/error.h>
#include <pulse/simple.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "base/SoundOutput.h"

namespace brassfinch {
namespace {

// How long Play waits for the server to take the stream, and Stop for the
// thread to let go of it. A server that is slower than that counts as no
// sound output; its thread is left to finish on its own.
constexpr auto kConnectWait = std::chrono::seconds(2);
constexpr auto kStopWait = std::chrono::seconds(1);
// The server is asked to hold no more than this much ahead of what is
// heard, and the samples go out in pieces of this length: so that a stop
// is heard at once and a write never blocks for long.
constexpr uint32_t kBufferedMs = 100;
constexpr uint32_t kPieceMs = 20;

// What the caller and the playing thread share. It lives as long as either
// of them holds it.
struct Playback {
  enum Phase { kConnecting, kPlaying, kDone };

  std::mutex mutex;
  std::condition_variable changed;
  Phase phase = kConnecting;
  bool started = false;
  bool stop = false;

  pa_sample_spec sample_format = {};
  std::unique_ptr<unsigned char[]> samples;
  size_t size = 0;

  void Set(Phase to, bool did_start) {
    std::lock_guard<std::mutex> lock(mutex);
    phase = to;
    started = started || did_start;
    changed.notify_all();
  }
  bool Stopped() {
    std::lock_guard<std::mutex> lock(mutex);
    return stop;
  }
};

void Run(std::shared_ptr<Playback> playback) {
  const size_t bytes_per_ms =
      pa_bytes_per_second(&playback->sample_format) / 1000;
  const size_t frame = pa_frame_size(&playback->sample_format);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(bytes_per_ms * kBufferedMs);
  // Playing starts once the first piece is there: with the server's own
  // start level a new stream was seen to wait a second and more before a
  // sound was heard.
  attr.prebuf = static_cast<uint32_t>(bytes_per_ms * kPieceMs);
  attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = static_cast<uint32_t>(-1);
  int error = 0;
  pa_simple* stream = pa_simple_new(
      nullptr, "Brassfinch file converter", PA_STREAM_PLAYBACK, nullptr,
      "Ringtone", &playback->sample_format, nullptr, &attr, &error);
  if (!stream) {
    playback->Set(Playback::kDone, false);
    return;
  }
  playback->Set(Playback::kPlaying, true);

  size_t piece = bytes_per_ms * kPieceMs;
  piece -= piece % frame;
  size_t at = 0;
  bool ok = true;
  while (ok && at < playback->size && !playback->Stopped()) {
    const size_t count =
        playback->size - at < piece ? playback->size - at : piece;
    ok = pa_simple_write(stream, playback->samples.get() + at, count, &error) ==
         0;
    at += count;
  }
  if (playback->Stopped() || !ok)
    pa_simple_flush(stream, &error);
  else
    pa_simple_drain(stream, &error);
  pa_simple_free(stream);
  playback->Set(Playback::kDone, false);
}

class PulseSoundOutput : public SoundOutput {
 public:
  ~PulseSoundOutput() override { Stop(); }

  int Play(const unsigned char* wav, size_t size) override {
    Stop();
    WavPcm pcm;
    if (!ReadWavPcm(wav, size, &pcm))
      return 0;
    auto playback = std::make_shared<Playback>();
    playback->sample_format.format =
        pcm.bits_per_sample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    playback->sample_format.rate = pcm.sample_rate;
    playback->sample_format.channels = static_cast<uint8_t>(pcm.channels);
    playback->samples.reset(new (std::nothrow) unsigned char[pcm.size + 1]);
    if (!playback->samples)
      return 0;
    std::memcpy(playback->samples.get(), pcm.samples, pcm.size);
    playback->size = pcm.size;

    try {
      thread_ = std::thread(Run, playback);
    } catch (const std::system_error&) {
      return 0;
    }
    current_ = playback;
    std::unique_lock<std::mutex> lock(playback->mutex);
    playback->changed.wait_for(lock, kConnectWait, [&] {
      return playback->phase != Playback::kConnecting;
    });
    if (playback->started)
      return 1;
    // No server, or one that has not answered: no sound. A thread still
    // waiting on the server is not waited for; it ends when its call
    // returns, and plays nothing then.
    playback->stop = true;
    const bool done = playback->phase == Playback::kDone;
    lock.unlock();
    current_.reset();
    if (done)
      thread_.join();
    else
      thread_.detach();
    return 0;
  }

  void Stop() override {
    if (!current_)
      return;
    std::shared_ptr<Playback> playback = std::move(current_);
    std::unique_lock<std::mutex> lock(playback->mutex);
    playback->stop = true;
    const bool done = playback->changed.wait_for(
        lock, kStopWait, [&] { return playback->phase == Playback::kDone; });
    lock.unlock();
    if (done)
      thread_.join();
    else
      thread_.detach();
  }

  int IsPlaying() override {
    if (!current_)
      return 0;
    std::lock_guard<std::mutex> lock(current_->mutex);
    return current_->phase != Playback::kDone;
  }

 private:
  std::shared_ptr<Playback> current_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<SoundOutput> MakeNativeSoundOutput() {
  return std::make_unique<PulseSoundOutput>();
}

}  // namespace brassfinch
