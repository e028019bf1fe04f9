#ifndef BRASSFINCH_BASE_SOUND_OUTPUT_H_
#define BRASSFINCH_BASE_SOUND_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <memory>

namespace brassfinch {

// Plays a sound held in memory through the system's sound output, one at a
// time, without making the caller wait for it.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;

  // Starts playing a WAV file of integer PCM samples (see ReadWavPcm). The
  // bytes are copied: the caller may free them at once. Whatever was
  // playing stops first. Returns 1 once the sound has started, and 0 when
  // it cannot be played: there is no sound output (no sound server, no
  // device), the bytes are no such file, or there is no memory for them.
  // Returns within a bounded time either way, never after the sound.
  virtual int Play(const unsigned char* wav, size_t size) = 0;

  // Ends the sound at once, if one is playing. Returns within a bounded
  // time, whatever the sound system does.
  virtual void Stop() = 0;

  // 1 while a sound that Play started has not ended.
  virtual int IsPlaying() = 0;
};

// A sound output that has none: Play always says there is no sound output.
class SilentSoundOutput : public SoundOutput {
 public:
  int Play(const unsigned char*, size_t) override { return 0; }
  void Stop() override {}
  int IsPlaying() override { return 0; }
};

// The system's sound output: the desktop's sound server on Linux (through
// PulseAudio's simple interface, which PipeWire desktops also offer), the
// system's own sound call on Windows; a silent one where the program was
// built without either. Never null.
std::unique_ptr<SoundOutput> MakeNativeSoundOutput();

// The format and samples of a WAV file.
struct WavPcm {
  uint32_t sample_rate = 0;
  uint32_t channels = 0;
  uint32_t bits_per_sample = 0;
  // The samples, inside the bytes the file was read from; a whole number
  // of frames (a data chunk that ends in part of one loses that part).
  const unsigned char* samples = nullptr;
  size_t size = 0;
};

// Reads a RIFF WAVE file of integer PCM: 8 or 16 bits a sample, one or two
// channels, 8,000 to 192,000 samples a second. Chunks other than "fmt "
// and "data" are passed over. Returns 0 for anything else, a file cut off
// before its data chunk among it; a data chunk that claims more bytes than
// the file holds keeps those it has.
int ReadWavPcm(const unsigned char* data, size_t size, WavPcm* out);

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_SOUND_OUTPUT_H_
