// A performance as a WAV file: a square wave, the sound of a handset's
// buzzer.

#include "ringtone/ToneWav.h"

#include <cstring>
#include <new>

#include "base/ByteWriter.h"
#include "base/FileIo.h"

namespace brassfinch {
namespace {

constexpr uint32_t kFormatPcm = 1;
constexpr uint32_t kChannels = 1;
constexpr uint32_t kBytesPerSample = 2;
// A cycle in the units of the wave's phase: a sample advances it by the
// frequency in thousandths of a hertz.
constexpr int64_t kCycle = int64_t{kWavSampleRate} * 1000;

uint64_t SampleCount(const TonePerformance& performance) {
  return static_cast<uint64_t>(WavSampleAt(performance.length_us()));
}

// Stores the low 16 bits in two's complement, low byte first, as PCM WAV data needs on any host:
// -2 becomes FE FF.
void PutSample(unsigned char* at, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  at[0] = static_cast<unsigned char>(bits & 0xFF);
  at[1] = static_cast<unsigned char>(bits >> 8 & 0xFF);
}

}  // namespace

uint64_t WavFileSize(const TonePerformance& performance) {
  return kWavHeaderBytes + kBytesPerSample * SampleCount(performance);
}

// Returns the bytes written, or 0 with `out` untouched when it is null or `capacity` is less than
// WavFileSize() gives.
size_t RenderWav(const TonePerformance& performance,
                 unsigned char* out,
                 size_t capacity) {
  const uint64_t size = WavFileSize(performance);
  if (!out || size > capacity)
    return 0;
  const uint32_t data_bytes = static_cast<uint32_t>(size - kWavHeaderBytes);

  ByteWriter header(out, kWavHeaderBytes);
  header.WriteBytes("RIFF", 4);
  // The RIFF size leaves out its own tag and size field, 8 bytes.
  header.WriteLittleEndian32(data_bytes + kWavHeaderBytes - 8);
  header.WriteBytes("WAVE", 4);
  header.WriteBytes("fmt ", 4);
  // Length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2.
  header.WriteLittleEndian32(16);
  header.WriteLittleEndian16(kFormatPcm);
  header.WriteLittleEndian16(kChannels);
  header.WriteLittleEndian32(kWavSampleRate);
  header.WriteLittleEndian32(kWavSampleRate * kChannels * kBytesPerSample);
  header.WriteLittleEndian16(kChannels * kBytesPerSample);
  header.WriteLittleEndian16(8 * kBytesPerSample);
  header.WriteBytes("data", 4);
  header.WriteLittleEndian32(data_bytes);

  unsigned char* samples = out + kWavHeaderBytes;
  const int64_t sample_count = static_cast<int64_t>(data_bytes / 2);
  // Zero is silence, so pauses, notes at volume 0 and the gap after each note's sounding part need
  // no writing below.
  std::memset(samples, 0, data_bytes);
  for (int32_t i = 0; i < performance.event_count(); ++i) {
    const ToneEvent& event = performance.events()[i];
    if (event.kind != kEventNote || event.volume == 0)
      continue;
    // Both ends are converted from times counted from the start of the tone, so rounding to
    // samples does not add up from note to note.
    const int64_t first = WavSampleAt(event.start_us);
    int64_t end = WavSampleAt(event.start_us + event.sound_us);
    // Start and sounding length are rounded separately, so their sum may pass the tone's end; the
    // cut keeps writes inside the buffer.
    end = end < sample_count ? end : sample_count;
    // Volume goes up to 15, so the factor may be at most 2184 (15 x 2184 = 32,760) for the product
    // to fit a 16-bit sample.
    const int32_t amplitude = kWavAmplitudePerVolume * event.volume;
    // The phase starts at 0 with every note, in whole units, so nothing
    // drifts however long the note.
    int64_t phase = 0;
    for (int64_t n = first; n < end; ++n) {
      PutSample(samples + 2 * n, phase < kCycle / 2 ? amplitude : -amplitude);
      phase += event.millihertz;
      // One subtraction is enough only while the frequency is below the sample rate. Keeping the
      // remainder holds the pitch exact: at 440,000, one second of samples adds exactly 440
      // cycles.
      if (phase >= kCycle)
        phase -= kCycle;
    }
  }
  return static_cast<size_t>(size);
}

int BuildWavFile(const TonePerformance& performance, WavFile* out) {
  const uint64_t size = WavFileSize(performance);
  // A failed allocation gives null here, not an exception, and the function returns 0 with `out`
  // unchanged.
  std::unique_ptr<unsigned char[]> bytes(
      new (std::nothrow) unsigned char[size]);
  if (!bytes)
    return 0;
  out->size = RenderWav(performance, bytes.get(), size);
  out->bytes = std::move(bytes);
  return 1;
}

// The whole file is built in memory first, so running out of memory returns 0 before `path` is
// used.
int WriteWavFile(Platform& platform,
                 const char* path,
                 const TonePerformance& performance) {
  WavFile wav;
  if (!BuildWavFile(performance, &wav))
    return 0;
  return WriteFileSafely(platform, path, wav.bytes.get(), wav.size);
}

}  // namespace brassfinch
