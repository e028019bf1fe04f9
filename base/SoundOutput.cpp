/*
 * Walks a WAV file chunk by chunk until it meets the samples. A "fmt " chunk is checked and its
 * values noted; the "data" chunk ends the walk, and its size is interpreted by that format, so the
 * format has to come first. The result is gathered in a local and copied to `out` only on success.
 */
#include "base/SoundOutput.h"

#include <cstring>

#include "base/ByteReader.h"

namespace brassfinch {
namespace {

constexpr uint32_t kFormatPcm = 1;
constexpr uint32_t kLowestRate = 8000;
constexpr uint32_t kHighestRate = 192000;

bool IsTag(const unsigned char* bytes, const char* tag) {
  return std::memcmp(bytes, tag, 4) == 0;
}

}  // namespace

int ReadWavPcm(const unsigned char* data, size_t size, WavPcm* out) {
  ByteReader file(data, size);
  const unsigned char* tag = nullptr;
  uint32_t riff_size = 0;
  if (!file.ReadSpan(4, &tag) || !IsTag(tag, "RIFF") ||
      !file.ReadLittleEndian32(&riff_size) || !file.ReadSpan(4, &tag) ||
      !IsTag(tag, "WAVE"))
    return 0;

  WavPcm pcm;
  bool have_format = false;
  // Eight bytes are a chunk's tag and size, so the two reads below have what they need and their
  // results are not checked.
  while (file.Remaining() >= 8) {
    uint32_t chunk_size = 0;
    file.ReadSpan(4, &tag);
    file.ReadLittleEndian32(&chunk_size);
    if (IsTag(tag, "data")) {
      // Only a format read before the samples counts.
      if (!have_format)
        return 0;
      const size_t available =
          chunk_size < file.Remaining() ? chunk_size : file.Remaining();
      // Never zero, as an accepted format has at least one channel and 8 or 16 bits. For 16-bit
      // stereo it is 4, so 10 available bytes are cut to 8.
      const size_t frame = pcm.channels * (pcm.bits_per_sample / 8);
      pcm.samples = file.Current();
      pcm.size = available - available % frame;
      *out = pcm;
      return 1;
    }
    ByteReader chunk(nullptr, 0);
    if (!file.Sub(chunk_size, &chunk))
      return 0;
    // Chunks are padded to an even length; the pad of the last may be
    // missing.
    if (chunk_size % 2)
      file.Skip(1);
    if (!IsTag(tag, "fmt "))
      continue;
    uint32_t format = 0, channels = 0, rate = 0, byte_rate = 0, block = 0,
             bits = 0;
    if (!chunk.ReadLittleEndian16(&format) ||
        !chunk.ReadLittleEndian16(&channels) ||
        !chunk.ReadLittleEndian32(&rate) ||
        !chunk.ReadLittleEndian32(&byte_rate) ||
        !chunk.ReadLittleEndian16(&block) || !chunk.ReadLittleEndian16(&bits))
      return 0;
    // `block` must agree with the other fields: two channels of 16 bits need 4. The frame size
    // above relies on these limits.
    if (format != kFormatPcm || channels < 1 || channels > 2 ||
        (bits != 8 && bits != 16) || rate < kLowestRate ||
        rate > kHighestRate || block != channels * (bits / 8))
      return 0;
    pcm.sample_rate = rate;
    pcm.channels = channels;
    pcm.bits_per_sample = bits;
    have_format = true;
  }
  // Reached when the chunks run out before any "data" chunk.
  return 0;
}

}  // namespace brassfinch
