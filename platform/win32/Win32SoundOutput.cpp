// Sound output through the system's own sound call, which plays a WAV file
// from memory on its own and returns at once.

#include <windows.h>

#include <mmsystem.h>

#include <cstring>
#include <memory>
#include <new>

#include "base/SoundOutput.h"

namespace brassfinch {
namespace {

// 1 when a sound device of the system takes this format. The sound call
// starts without one and says it plays: only asking the devices tells.
int CanPlay(const WavPcm& pcm) {
  if (waveOutGetNumDevs() == 0)
    return 0;
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(pcm.channels);
  format.nSamplesPerSec = pcm.sample_rate;
  format.wBitsPerSample = static_cast<WORD>(pcm.bits_per_sample);
  format.nBlockAlign =
      static_cast<WORD>(pcm.channels * pcm.bits_per_sample / 8);
  format.nAvgBytesPerSec = pcm.sample_rate * format.nBlockAlign;
  return waveOutOpen(nullptr, WAVE_MAPPER, &format, 0, 0, WAVE_FORMAT_QUERY) ==
         MMSYSERR_NOERROR;
}

class Win32SoundOutput : public SoundOutput {
 public:
  ~Win32SoundOutput() override { Stop(); }

  int Play(const unsigned char* wav, size_t size) override {
    Stop();
    WavPcm pcm;
    if (!ReadWavPcm(wav, size, &pcm) || !CanPlay(pcm))
      return 0;
    // The call reads the file while it plays, so the copy is kept until
    // the sound is stopped.
    bytes_.reset(new (std::nothrow) unsigned char[size]);
    if (!bytes_)
      return 0;
    std::memcpy(bytes_.get(), wav, size);
    // Without SND_NODEFAULT a file the call cannot play would give the
    // default sound instead.
    if (!PlaySoundW(reinterpret_cast<LPCWSTR>(bytes_.get()), nullptr,
                    SND_MEMORY | SND_ASYNC | SND_NODEFAULT)) {
      bytes_.reset();
      return 0;
    }
    // The call cannot be asked whether it still plays; the sound's length
    // says when it ends.
    const uint64_t frame = pcm.channels * (pcm.bits_per_sample / 8);
    const uint64_t ms = pcm.size / frame * 1000 / pcm.sample_rate;
    end_ = GetTickCount64() + ms;
    return 1;
  }

  void Stop() override {
    if (!bytes_)
      return;
    // Stops the sound before its bytes go.
    PlaySoundW(nullptr, nullptr, 0);
    bytes_.reset();
  }

  int IsPlaying() override { return bytes_ && GetTickCount64() < end_ ? 1 : 0; }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  ULONGLONG end_ = 0;
};

}  // namespace

std::unique_ptr<SoundOutput> MakeNativeSoundOutput() {
  return std::make_unique<Win32SoundOutput>();
}

}  // namespace brassfinch
