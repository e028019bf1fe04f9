// play_wav FILE [STOP_MS]: plays a WAV file through the system's sound
// output and waits for it to end, or stops it after STOP_MS milliseconds.
// Exit status 0 when it played, 2 when there is no sound output, 1 for
// anything else. Prints how long Play, the sound and Stop took.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "base/SoundOutput.h"

namespace {

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brassfinch;
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: play_wav FILE [STOP_MS]\n");
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> wav((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  WavPcm pcm;
  if (!ReadWavPcm(wav.data(), wav.size(), &pcm)) {
    std::fprintf(stderr, "play_wav: %s is no PCM WAV file\n", argv[1]);
    return 1;
  }
  const long long stop_ms = argc == 3 ? std::atoll(argv[2]) : -1;
  const long long sound_ms = static_cast<long long>(
      pcm.size / (pcm.channels * pcm.bits_per_sample / 8) * 1000 /
      pcm.sample_rate);

  std::unique_ptr<SoundOutput> output = MakeNativeSoundOutput();
  const auto start = std::chrono::steady_clock::now();
  const int started = output->Play(wav.data(), wav.size());
  std::printf("play: %d after %lld ms\n", started, MillisecondsSince(start));
  if (!started) {
    std::printf("no sound output\n");
    return 2;
  }
  const auto playing = std::chrono::steady_clock::now();
  // However the server behaves, the wait ends.
  const long long limit = sound_ms + 10'000;
  while (output->IsPlaying() && MillisecondsSince(playing) < limit &&
         (stop_ms < 0 || MillisecondsSince(playing) < stop_ms))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const long long played = MillisecondsSince(playing);
  const auto stopping = std::chrono::steady_clock::now();
  output->Stop();
  std::printf("played: %lld ms of %lld\nstop: %lld ms\n", played, sound_ms,
              MillisecondsSince(stopping));
  if (played >= limit) {
    std::printf("the sound did not end\n");
    return 1;
  }
  return 0;
}
