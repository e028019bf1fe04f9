/*
 * Checks that ReadWavPcm finds the format and the samples in a WAV file held in memory, and that
 * the silent output refuses to play. The files are built from hex: Wav puts the RIFF header before
 * whatever chunks a case lists, so a case can leave out, reorder or shorten chunks. Good files
 * must give the exact place and size of the samples; bad ones must fail and leave the result as it
 * was.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/SoundOutput.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

// A WAV file: RIFF header, then the chunks given in hex.
Bytes Wav(const std::string& chunks) {
  // The RIFF size stays 0 whatever follows, and the good files must still be read, so the reader
  // cannot depend on that field.
  return HexBytes("52 49 46 46 00 00 00 00 57 41 56 45 " + chunks);
}

// "fmt " chunks.
constexpr char kMono16[] =
    "66 6D 74 20 10 00 00 00 01 00 01 00 22 56 00 00 44 AC 00 00 02 00 10 "
    "00 ";
constexpr char kStereo8[] =
    "66 6D 74 20 10 00 00 00 01 00 02 00 40 1F 00 00 80 3E 00 00 02 00 08 "
    "00 ";

TEST(ReadWavPcmTest, Files) {
  static const struct {
    const char* label;
    std::string chunks;
    uint32_t rate;
    uint32_t channels;
    uint32_t bits;
    // Usually 44: 12 bytes of RIFF header, 24 of "fmt " chunk and 8 of "data" header. An odd chunk
    // before them adds 8 + 3 + 1 pad byte, giving 56.
    size_t data_at;  // offset of the samples in the file
    // Whole frames only: with three bytes present and 2-byte frames, 2 remain, though the chunk
    // claims 65535.
    size_t size;
  } kCases[] = {
      {"mono 16-bit",
       std::string(kMono16) + "64 61 74 61 04 00 00 00 01 02 03 04", 22050, 1,
       16, 44, 4},
      {"stereo 8-bit", std::string(kStereo8) + "64 61 74 61 02 00 00 00 80 80",
       8000, 2, 8, 44, 2},
      {"a chunk of odd length and its pad passed over",
       "4C 49 53 54 03 00 00 00 41 42 43 00 " + std::string(kMono16) +
           "64 61 74 61 02 00 00 00 01 02",
       22050, 1, 16, 56, 2},
      {"data claiming more than the file holds keeps whole frames",
       std::string(kMono16) + "64 61 74 61 FF FF 00 00 01 02 03", 22050, 1, 16,
       44, 2},
      {"no samples at all", std::string(kMono16) + "64 61 74 61 00 00 00 00",
       22050, 1, 16, 44, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    const Bytes file = Wav(c.chunks);
    WavPcm pcm;
    ASSERT_EQ(1, ReadWavPcm(file.data(), file.size(), &pcm));
    EXPECT_EQ(c.rate, pcm.sample_rate);
    EXPECT_EQ(c.channels, pcm.channels);
    EXPECT_EQ(c.bits, pcm.bits_per_sample);
    // The samples point into the caller's buffer, so file must outlive pcm.
    EXPECT_EQ(file.data() + c.data_at, pcm.samples);
    EXPECT_EQ(c.size, pcm.size);
  }
}

TEST(ReadWavPcmTest, FilesItCannotPlay) {
  static const struct {
    const char* label;
    std::string chunks;
  } kCases[] = {
      {"data before the format", "64 61 74 61 02 00 00 00 01 02"},
      {"no data chunk", kMono16},
      {"float samples",
       "66 6D 74 20 10 00 00 00 03 00 01 00 22 56 00 00 88 58 01 00 04 00 20 "
       "00 64 61 74 61 00 00 00 00"},
      {"three channels",
       "66 6D 74 20 10 00 00 00 01 00 03 00 22 56 00 00 00 00 00 00 06 00 10 "
       "00 64 61 74 61 00 00 00 00"},
      {"a rate of 0",
       "66 6D 74 20 10 00 00 00 01 00 01 00 00 00 00 00 00 00 00 00 02 00 10 "
       "00 64 61 74 61 00 00 00 00"},
      {"a format chunk cut short",
       "66 6D 74 20 04 00 00 00 01 00 01 00 64 61 74 61 00 00 00 00"},
      {"a chunk longer than the file", "4C 49 53 54 FF 00 00 00 41"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    const Bytes file = Wav(c.chunks);
    WavPcm pcm;
    // Seeded so that a reader which stores the rate before it rejects the file is caught.
    pcm.sample_rate = 99;
    EXPECT_EQ(0, ReadWavPcm(file.data(), file.size(), &pcm));
    EXPECT_EQ(99u, pcm.sample_rate);
  }
}

TEST(ReadWavPcmTest, NotAWaveFile) {
  for (const char* hex :
       {"", "52 49 46 46", "52 49 46 46 00 00 00 00 41 56 49 20",
        "46 4F 52 4D 00 00 00 00 57 41 56 45"}) {
    SCOPED_TRACE(hex);
    const Bytes file = HexBytes(hex);
    WavPcm pcm;
    EXPECT_EQ(0, ReadWavPcm(file.data(), file.size(), &pcm));
  }
}

TEST(SilentSoundOutputTest, SaysThereIsNoSoundOutput) {
  // A well-formed file, so the refusal comes from the output and not from the data.
  const Bytes file =
      Wav(std::string(kMono16) + "64 61 74 61 02 00 00 00 01 02");
  SilentSoundOutput output;
  EXPECT_EQ(0, output.Play(file.data(), file.size()));
  EXPECT_EQ(0, output.IsPlaying());
  output.Stop();
}

}  // namespace
}  // namespace brassfinch
