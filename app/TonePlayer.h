#ifndef BRASSFINCH_APP_TONE_PLAYER_H_
#define BRASSFINCH_APP_TONE_PLAYER_H_

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "base/SoundOutput.h"
#include "ringtone/ToneDetails.h"
#include "ringtone/ToneWav.h"

namespace brassfinch {

// Renders a ringtone as it was written, from the stream kept in its
// details: decoded, performed once through and made a WAV file. 0 when no
// block for the file can be had.
int BuildToneWav(const ToneDetails& tone, WavFile* out);

// Plays ringtones for a window: one at a time, through a sound output that
// only a thread of the player's own ever calls. Rendering a long tune and
// reaching a sound server that is slow to answer (up to 2 s) both happen
// there, so Play and Stop return at once, and the window asks state() on
// its timer to show how it went.
class TonePlayer {
 public:
  enum class State {
    kIdle,      // nothing asked for, or the sound has ended
    kStarting,  // rendering and reaching the sound output
    kPlaying,
    kNoOutput,  // Play found no sound output
    kNoMemory,  // the rendering did not fit into memory
  };

  explicit TonePlayer(std::unique_ptr<SoundOutput> output);
  // Stops the sound; waits for the player's thread, which returns within
  // the sound output's bounds.
  virtual ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // Plays the tone, ending whatever played before. The stream is copied.
  void Play(const ToneDetails& tone);
  // Ends the sound; nothing asked for before is started any more.
  void Stop();
  State state() const;
  // 1 while a sound is starting or playing: what a Stop would end.
  int Busy() const;

 private:
  // A request from the window, taken up by the player's thread.
  struct Request {
    bool play = false;
    ToneDetails tone;
  };

  void Run();
  // On the player's thread, without the lock: plays or stops, and returns
  // the state that follows.
  State Carry(const Request& request);

  std::unique_ptr<SoundOutput> output_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  bool has_request_ = false;
  Request request_;
  // Counts requests, so that the outcome of one that was overtaken is not
  // shown.
  uint64_t serial_ = 0;
  State state_ = State::kIdle;
  std::thread thread_;
};

// The words a window shows for a state: "" when idle, "playing",
// "no sound output", ...
const char* PlayerStateWords(TonePlayer::State state);

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_TONE_PLAYER_H_
