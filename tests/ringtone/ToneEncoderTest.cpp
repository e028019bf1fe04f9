/*
 * Checks the bit stream that EncodeTone writes into a caller's buffer, and the size it returns.
 * Short tones are compared with whole streams in hex or bits; longer ones are walked field by
 * field with BitsAt, which follows the pattern headers. The rest concerns the buffer: it must be
 * large enough for the whole stream or it is not touched at all, and what it held before must not
 * matter.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ringtone/Tone.h"
#include "tests/ringtone/ToneTestSupport.h"

namespace brassfinch {
namespace {

// Reads `count` bits at `position` of a stream, most significant first.
unsigned BitsAt(const Bytes& bytes, size_t position, size_t count) {
  unsigned value = 0;
  for (size_t i = position; i < position + count; ++i) {
    // Bits past the end read as 0, so a stream that is too short fails a comparison instead of
    // reading outside the vector.
    unsigned bit = i / 8 < bytes.size() ? bytes[i / 8] >> (7 - i % 8) & 1 : 0;
    value = value << 1 | bit;
  }
  return value;
}

TEST(EncodeToneTest, ToneWithoutInstructionsWritesNothing) {
  Tone tone;
  unsigned char buffer[16];
  std::memset(buffer, 0x5A, sizeof(buffer));
  EXPECT_EQ(0, tone.EncodeTone(buffer, sizeof(buffer)));
  for (unsigned char b : buffer)
    EXPECT_EQ(0x5A, b);
  // With a note added the tone would encode, which leaves the null buffer as the only cause of the
  // 0.
  tone.AddNote(0xA0, 4, 0);
  EXPECT_EQ(0, tone.EncodeTone(nullptr, Tone::kMaxStreamBytes));
}

TEST(EncodeToneTest, OneNote) {
  Tone tone;
  tone.set_name("Tune");
  tone.AddNote(0xA0, 4, 0x00);
  // The fields take 99 bits, so 13 bytes with the fill; the command end and the closing byte make
  // 15.
  EXPECT_EQ("02 4A 3A 51 51 D5 B9 94 04 00 02 69 00 00 01",
            ToHex(Encode(tone)));
}

TEST(EncodeToneTest, EveryNonNoteKindWithEmptyName) {
  Tone tone;
  tone.set_name("");
  tone.AddInstruction(InstrStyle, 0x40);  // continuous
  tone.AddInstruction(InstrTempo, 0x40);  // index 8
  tone.AddInstruction(InstrVolume, 15);
  tone.AddInstruction(InstrScale, 6);
  tone.AddNote(0x10, 8, 0x40);  // C, dotted eighth
  // From bit 55 on the records are 011 01, 100 01000, 101 1111, 010 10 and 001 0001 011 01, in the
  // order they were added. Four fill bits complete the byte D0.
  EXPECT_EQ("02 4A 3A 40 04 00 0A D8 8B EA 22 D0 00 01", ToHex(Encode(tone)));
}

TEST(EncodeToneTest, OnlyTheFieldBitsOfEachRecordAreSent) {
  Tone plain;
  plain.set_name("");
  plain.AddInstruction(InstrScale, 7);
  plain.AddInstruction(InstrVolume, 3);
  plain.AddInstruction(InstrStyle, 0x80);
  plain.AddInstruction(InstrTempo, 0xF8);
  Tone noisy;
  noisy.set_name("");
  noisy.AddInstruction(InstrScale, 0xFF);   // low 2 bits: 11
  noisy.AddInstruction(InstrVolume, 0xF3);  // low 4 bits: 0011
  noisy.AddInstruction(InstrStyle, 0xBF);   // top 2 bits: 10
  noisy.AddInstruction(InstrTempo, 0xFF);   // top 5 bits: 11111
  EXPECT_EQ(ToHex(Encode(plain)), ToHex(Encode(noisy)));
}

TEST(EncodeToneTest, LastRecordOnAByteBoundaryNeedsNoFill) {
  Tone tone;
  tone.set_name("");
  tone.AddNote(0xC0, 16, 0x80);
  tone.AddInstruction(InstrScale, 5);
  EXPECT_EQ(ToHex(BitBytes("00000010"              // command length
                           "0100101 0"             // programming, fill
                           "0011101 001"           // sound, basic song
                           "0000 00000001"         // no name, one pattern
                           "000 00 0000 00000010"  // pattern 0, two records
                           "001 1100 100 10"       // B, sixteenth, 2 dots
                           "010 01"                // octave 5
                           "00000000 00000001")),
            ToHex(Encode(tone)));
  // The last record ends at bit 72, so nine bytes are full and the two ending bytes follow at
  // once.
  EXPECT_EQ(11u, Encode(tone).size());
}

TEST(EncodeToneTest, SplitsIntoPatternsOfEighty) {
  static const struct {
    int count;
    std::vector<int> sizes;
  } kCases[] = {{1, {1}},
                {79, {79}},
                {80, {80}},
                {81, {80, 1}},
                {160, {80, 80}},
                {161, {80, 80, 1}},
                {512, {80, 80, 80, 80, 80, 80, 32}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.count);
    Tone tone;
    tone.set_name("");
    tone.set_loop_value(9);
    for (int i = 0; i < c.count; ++i)
      tone.AddInstruction(InstrTempo, static_cast<uint8_t>(i << 3));
    Bytes stream = Encode(tone);
    // With no name the pattern count starts at bit 30.
    ASSERT_EQ(c.sizes.size(), BitsAt(stream, 30, 8));
    // The count's eight bits end at 38, where the first pattern header starts.
    size_t p = 38;
    int record = 0;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(0u, BitsAt(stream, p, 3));
      // The pattern number has two bits and so starts again at 0 with the fifth pattern.
      EXPECT_EQ(i % 4, BitsAt(stream, p + 3, 2));
      EXPECT_EQ(9u, BitsAt(stream, p + 5, 4));
      EXPECT_EQ(static_cast<unsigned>(c.sizes[i]), BitsAt(stream, p + 9, 8));
      p += 17;
      // The record number runs on across patterns, so a record lost or repeated at a split shows
      // up.
      for (int j = 0; j < c.sizes[i]; ++j, ++record, p += 8)
        ASSERT_EQ(0x80u | (record & 31), BitsAt(stream, p, 8));
    }
    // For 81 records p ends at 38 + 2 * 17 + 81 * 8 = 720, exactly 90 bytes, so there are no fill
    // bits and the stream has 92 bytes.
    const size_t end = (p + 7) / 8;
    ASSERT_EQ(end + 2, stream.size());
    EXPECT_EQ(0u, BitsAt(stream, p, 8 * end - p));  // fill bits
    EXPECT_EQ(0x00, stream[end]);
    EXPECT_EQ(0x01, stream[end + 1]);
  }
}

TEST(EncodeToneTest, LargestStream) {
  Tone tone;
  tone.set_name("Fifteen letters");
  for (int i = 0; i < Tone::kMaxInstructions; ++i)
    tone.AddNote(0xF0, 128, 0xC0);
  // Notes are the longest records, at 12 bits. With 15 characters and seven patterns the bits are
  // 30 + 120 + 8 + 7 * 17 + 512 * 12 = 6,421, or 803 bytes, and the ending makes 805.
  unsigned char buffer[Tone::kMaxStreamBytes];
  EXPECT_EQ(static_cast<int32_t>(Tone::kMaxStreamBytes),
            tone.EncodeTone(buffer, sizeof(buffer)));
  EXPECT_EQ(0x00, buffer[803]);
  EXPECT_EQ(0x01, buffer[804]);
}

TEST(EncodeToneTest, BufferContentsNeverShowThrough) {
  Tone tone;
  tone.set_name("Mix");
  tone.set_loop_value(15);
  tone.AddInstruction(InstrStyle, 0x80);
  tone.AddNote(0x00, 1, 0x00);
  tone.AddInstruction(InstrVolume, 0);
  // Over ones, a zero bit the encoder failed to write would show; over zeros, a missing one would.
  unsigned char ones[64];
  unsigned char zeros[64];
  std::memset(ones, 0xFF, sizeof(ones));
  std::memset(zeros, 0x00, sizeof(zeros));
  int32_t size = tone.EncodeTone(ones, sizeof(ones));
  ASSERT_GT(size, 0);
  ASSERT_EQ(size, tone.EncodeTone(zeros, sizeof(zeros)));
  EXPECT_EQ(0, std::memcmp(ones, zeros, static_cast<size_t>(size)));
  EXPECT_EQ(0xFF, ones[size]);  // nothing beyond the stream
}

TEST(EncodeToneTest, ShortBufferGetsNothing) {
  Tone tone;
  tone.set_name("Tune");
  tone.AddNote(0xA0, 4, 0x00);
  unsigned char buffer[15];
  std::memset(buffer, 0x5A, sizeof(buffer));
  // One byte short of the 15 needed: the size is settled before anything is written, so no part of
  // a stream is left behind.
  EXPECT_EQ(0, tone.EncodeTone(buffer, 14));
  for (unsigned char b : buffer)
    EXPECT_EQ(0x5A, b);
  EXPECT_EQ(15, tone.EncodeTone(buffer, 15));
}

}  // namespace
}  // namespace brassfinch
