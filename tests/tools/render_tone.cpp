// render_tone SOURCE PREFIX: reads a ringtone source (text or a raw
// stream) and writes its performance as PREFIX.mid and PREFIX.wav.

#include <cstdio>
#include <memory>
#include <string>

#include "base/Platform.h"
#include "ringtone/Tone.h"
#include "ringtone/ToneMidi.h"
#include "ringtone/TonePerformance.h"
#include "ringtone/ToneWav.h"

int main(int argc, char** argv) {
  using namespace brassfinch;
  // Exit status 2 means wrong usage; 1 means a file could not be read or written.
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_tone SOURCE PREFIX\n");
    return 2;
  }
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  auto tone = std::make_unique<Tone>();
  if (!tone->LoadToneFile(*platform, argv[1])) {
    std::fprintf(stderr, "render_tone: cannot read %s\n", argv[1]);
    return 1;
  }
  // The tone is performed once and both writers take the same result, so the two files hold the
  // same events.
  auto performance = std::make_unique<TonePerformance>();
  performance->Perform(*tone);
  const std::string prefix = argv[2];
  // The MIDI file goes first: if it fails, the WAV file is not tried, and if only the WAV file
  // fails, the finished MIDI file stays.
  if (!WriteMidiFile(*platform, (prefix + ".mid").c_str(), *performance) ||
      !WriteWavFile(*platform, (prefix + ".wav").c_str(), *performance)) {
    std::fprintf(stderr, "render_tone: cannot write %s.mid and .wav\n",
                 argv[2]);
    return 1;
  }
  return 0;
}
