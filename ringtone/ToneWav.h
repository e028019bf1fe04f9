#ifndef BRASSFINCH_RINGTONE_TONE_WAV_H_
#define BRASSFINCH_RINGTONE_TONE_WAV_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/Platform.h"
#include "ringtone/TonePerformance.h"

namespace brassfinch {

// The rendering: 16-bit mono PCM at 22,050 samples a second.
inline constexpr int32_t kWavSampleRate = 22050;
inline constexpr size_t kWavHeaderBytes = 44;
// The square wave swings this far either side of 0 per volume step, so
// volume 15 reaches 30,000 of the 32,767 a sample can hold.
inline constexpr int32_t kWavAmplitudePerVolume = 2000;

// The sample at which a time from the start of the tone falls, rounded to
// the nearest. Every boundary goes through here, so a note ends on the
// sample where the next begins.
constexpr int64_t WavSampleAt(int64_t us) {
  return (us * kWavSampleRate + 500'000) / 1'000'000;
}

// The largest file a performance gives: a tone of 8,601.6 s is 189,665,280
// samples, 379,330,560 bytes of them behind the 44-byte header (about 362
// MiB). Well within the 32-bit sizes of the format.
inline constexpr uint64_t kMaxWavBytes =
    kWavHeaderBytes +
    2 * static_cast<uint64_t>(WavSampleAt(TonePerformance::kMaxLengthUs));
static_assert(kMaxWavBytes < 0xFFFFFFFFu - 8);

// The size of the file RenderWav writes for a performance.
uint64_t WavFileSize(const TonePerformance& performance);

// Renders the performance as a WAV file into `out`: each note a square
// wave at its frequency, rising first, from the sample its start falls on
// to the one the end of its sounding part falls on, with the volume as its
// amplitude; the style's gaps, pauses and notes at volume 0 are silence.
// Returns the file's size, or 0 when `capacity` is smaller than
// WavFileSize. The same performance always gives the same bytes: the wave
// is worked out in whole numbers only.
size_t RenderWav(const TonePerformance& performance,
                 unsigned char* out,
                 size_t capacity);

// A WAV file in a block of its own.
struct WavFile {
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
};

// Renders into a new block. 0 when no block of that size can be had.
int BuildWavFile(const TonePerformance& performance, WavFile* out);

// Renders the performance and writes it to `path` through WriteFileSafely.
// 1 when the file holds it.
int WriteWavFile(Platform& platform,
                 const char* path,
                 const TonePerformance& performance);

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_TONE_WAV_H_
