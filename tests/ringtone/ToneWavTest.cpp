#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/SoundOutput.h"
#include "ringtone/Tone.h"
#include "ringtone/TonePerformance.h"
#include "ringtone/ToneWav.h"
#include "tests/ringtone/ToneTestSupport.h"

namespace brassfinch {
namespace {

struct Rendering {
  Bytes file;
  std::vector<int> samples;
};

Rendering Render(const Tone& tone) {
  TonePerformance performance;
  performance.Perform(tone);
  WavFile wav;
  EXPECT_EQ(1, BuildWavFile(performance, &wav));
  Rendering r;
  r.file.assign(wav.bytes.get(), wav.bytes.get() + wav.size);
  for (size_t i = kWavHeaderBytes; i + 1 < r.file.size(); i += 2)
    r.samples.push_back(static_cast<int16_t>(r.file[i] | r.file[i + 1] << 8));
  return r;
}

Rendering Render(const char* text) {
  Tone tone;
  tone.ParseToneText(text);
  return Render(tone);
}

TEST(ToneWavTest, Header) {
  // An A of octave 4 at 63 beats per minute, a thirty-second: 119,048 us,
  // 2,625 samples.
  const Rendering r = Render("x:o=4:32a");
  ASSERT_EQ(kWavHeaderBytes + 2 * 2625, r.file.size());
  EXPECT_EQ(
      "52 49 46 46 A6 14 00 00 57 41 56 45 "  // RIFF, 5,286 bytes, WAVE
      "66 6D 74 20 10 00 00 00 "              // fmt, 16 bytes
      "01 00 01 00 22 56 00 00 44 AC 00 00 "  // PCM, mono, 22,050, 44,100/s
      "02 00 10 00 "                          // 2 bytes a frame, 16 bits
      "64 61 74 61 82 14 00 00",              // data, 5,250 bytes
      ToHex(Bytes(r.file.begin(), r.file.begin() + kWavHeaderBytes)));
}

TEST(ToneWavTest, SquareWaveVolumeAndGaps) {
  // Volume 15, natural: 7/8 of the 2,625 samples sound (the end of the
  // sounding part falls on sample 2,297), the rest is silence.
  const Rendering r = Render("x:o=4:v=15,32a");
  ASSERT_EQ(2625u, r.samples.size());
  // 440 Hz at 22,050 samples a second: a period of 50.1 samples, the
  // first 26 high, the next 25 low, then high again.
  for (int n = 0; n < 26; ++n)
    EXPECT_EQ(30000, r.samples[n]) << n;
  for (int n = 26; n < 51; ++n)
    EXPECT_EQ(-30000, r.samples[n]) << n;
  EXPECT_EQ(30000, r.samples[51]);
  int last_sounding = -1;
  for (int n = 0; n < 2625; ++n) {
    if (r.samples[n] != 0)
      last_sounding = n;
  }
  EXPECT_EQ(2296, last_sounding);

  // Volume 1 is a fifteenth of that; volume 0 and a pause are silent.
  const Rendering quiet = Render("x:o=4:v=1,32a");
  EXPECT_EQ(2000, quiet.samples[0]);
  EXPECT_EQ(-2000, quiet.samples[26]);
  for (const char* silent : {"x:o=4:v=0,32a", "x:o=4:32p"}) {
    SCOPED_TRACE(silent);
    const Rendering s = Render(silent);
    ASSERT_EQ(2625u, s.samples.size());
    for (int v : s.samples)
      ASSERT_EQ(0, v);
  }
}

TEST(ToneWavTest, EachStyleSoundsItsPart) {
  static const struct {
    const char* text;
    int sounding;  // samples up to the end of the sounding part
  } kCases[] = {
      {"x:o=4:s=c,32a", 2625},
      {"x:o=4:s=n,32a", 2297},
      {"x:o=4:s=s,32a", 1313},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const Rendering r = Render(c.text);
    ASSERT_EQ(2625u, r.samples.size());
    for (int n = 0; n < 2625; ++n)
      ASSERT_EQ(n < c.sounding, r.samples[n] != 0) << n;
  }
}

TEST(ToneWavTest, NotesFollowEachOtherSampleForSample) {
  // Continuous notes: the second starts, rising, on the sample after the
  // first ends; nothing of either is lost between them.
  const Rendering r = Render("x:o=4:s=c,32a,32a");
  ASSERT_EQ(5250u, r.samples.size());
  for (int n = 0; n < 2625; ++n)
    ASSERT_EQ(r.samples[n], r.samples[2625 + n]) << n;
}

TEST(ToneWavTest, SameToneSameBytes) {
  Tone tone;
  tone.ParseToneText("Tune:d=8,o=5,b=100:c,e,g,2c6.,p,16a#4:,s=s,v=10");
  const Rendering a = Render(tone);
  const Rendering b = Render(tone);
  EXPECT_EQ(a.file, b.file);
  EXPECT_EQ(kWavHeaderBytes + 2 * 71'938u, a.file.size());  // 3.2625 s
}

TEST(ToneWavTest, TheSoundOutputReadsTheRendering) {
  const Rendering r = Render("x:o=4:32a");
  WavPcm pcm;
  ASSERT_EQ(1, ReadWavPcm(r.file.data(), r.file.size(), &pcm));
  EXPECT_EQ(uint32_t{kWavSampleRate}, pcm.sample_rate);
  EXPECT_EQ(1u, pcm.channels);
  EXPECT_EQ(16u, pcm.bits_per_sample);
  EXPECT_EQ(r.file.data() + kWavHeaderBytes, pcm.samples);
  EXPECT_EQ(2u * 2625, pcm.size);
}

TEST(ToneWavTest, EmptyToneIsAHeaderOnly) {
  Tone tone;
  const Rendering r = Render(tone);
  EXPECT_EQ(kWavHeaderBytes, r.file.size());
}

TEST(ToneWavTest, ShortBufferGetsNothing) {
  Tone tone;
  tone.ParseToneText("x:o=4:32a");
  TonePerformance performance;
  performance.Perform(tone);
  const uint64_t size = WavFileSize(performance);
  std::vector<unsigned char> buffer(size, 0x5A);
  EXPECT_EQ(0u, RenderWav(performance, buffer.data(), size - 1));
  EXPECT_EQ(0x5A, buffer[0]);
  EXPECT_EQ(size, RenderWav(performance, buffer.data(), size));
}

TEST(ToneWavTest, LongestToneStaysWithinItsBound) {
  Tone tone;
  tone.AddInstruction(InstrTempo, 0x00);
  while (tone.instruction_count() < Tone::kMaxInstructions)
    tone.AddNote(0x10, 1, 0x80);
  TonePerformance performance;
  performance.Perform(tone);
  EXPECT_EQ(kWavHeaderBytes + 2 * 189'294'840u, WavFileSize(performance));
  EXPECT_LT(WavFileSize(performance), kMaxWavBytes);
  EXPECT_EQ(379'330'604u, kMaxWavBytes);
}

TEST(ToneWavTest, WritesTheFile) {
  TempDir dir;
  TestPlatform platform;
  Tone tone;
  tone.ParseToneText("x:o=4:32a");
  TonePerformance performance;
  performance.Perform(tone);
  const std::string path = dir.Path("x.wav");
  ASSERT_EQ(1, WriteWavFile(platform, path.c_str(), performance));
  EXPECT_EQ(Render(tone).file, ReadFile(path));
}

}  // namespace
}  // namespace brassfinch
