/*
 * Checks the decoding of ringing tone bit streams into a Tone, first on streams written out by
 * hand and then on generated ones. The hand-made streams are joined from shared bit strings,
 * packed by BitBytes and decoded into a tone that Prefill has given other contents, so each case
 * shows what is replaced and what stays. The generated ones go through Encode and back: a tone
 * must return unchanged, and whatever arbitrary bytes decode to must itself encode to a stream
 * that decodes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ringtone/Tone.h"
#include "tests/ringtone/ToneTestSupport.h"

namespace brassfinch {
namespace {

// Pieces of streams, as bit strings.
constexpr char kLength[] = "00000010 ";        // command length
constexpr char kProgramming[] = "0100101 0 ";  // with its fill bit
constexpr char kSound[] = "0011101 001 ";      // sound, basic song
// Wherever it follows a song, the fill up to the next byte is skipped and
// the next seven bits, zeros, are the command end.
constexpr char kEnd[] = "00000000 00000001";  // command end, closing

int Decode(Tone& tone, const Bytes& bytes) {
  return tone.DecodeRawTone(bytes.data(), bytes.size());
}

// A tone that shows what the decoder leaves alone.
void Prefill(Tone& tone) {
  // The tempo, duration and octave differ from the 63, 4 and 6 expected after decoding, and the
  // loop value from 0, so a reset can be told from a value left alone. The text itself gives the
  // records 80 60; 40 07; 20 10 60 00.
  tone.ParseToneText("Kept:b=100,d=8,o=7:c");
  tone.set_loop_value(3);
}

TEST(DecodeRawToneTest, EmptyDataDecodesToNothing) {
  Tone tone;
  // A null pointer is accepted with a size of 0, and no data counts as success.
  EXPECT_EQ(1, tone.DecodeRawTone(nullptr, 0));
  EXPECT_STREQ("New tone", tone.name());
  EXPECT_EQ(0, tone.instruction_count());
}

TEST(DecodeRawToneTest, CommandLengthAloneChangesOnlyTheDefaults) {
  Tone tone;
  Prefill(tone);
  // The data ends before any command, so name, loop value and records stay while the three
  // defaults are reset.
  EXPECT_EQ(1, Decode(tone, HexBytes("02")));
  EXPECT_STREQ("Kept", tone.name());
  EXPECT_EQ(3, tone.loop_value());
  EXPECT_EQ("80 60; 40 07; 20 10 60 00", DescribeInstructions(tone));
  EXPECT_EQ(63, tone.tempo());
  EXPECT_EQ(4, tone.default_duration());
  EXPECT_EQ(6, tone.default_octave());
}

TEST(DecodeRawToneTest, OneNote) {
  Tone tone;
  Prefill(tone);
  // After 02 and 4A, the bits of 3A 51 51 read 0011101 (sound), 001 (basic song), 0100 (four
  // characters) and then 01010100, "T". Nothing in the song is aligned to bytes. The record at the
  // end is 001 1010 010 00: a note, pitch 10, duration code 2, no specifier.
  EXPECT_EQ(1, Decode(tone, HexBytes("02 4A 3A 51 51 D5 B9 94 04 00 02 69 00 "
                                     "00 01")));
  EXPECT_STREQ("Tune", tone.name());
  EXPECT_EQ(0, tone.loop_value());
  EXPECT_EQ("20 A0 40 00", DescribeInstructions(tone));
}

// Streams and what the tone holds after decoding them. Every tone starts
// out as Prefill leaves it.
TEST(DecodeRawToneTest, Streams) {
  // A record starts with a three-bit identifier, and its kind in the tone is that identifier in
  // the top bits of a byte: 001 gives 20, 010 gives 40, 101 gives A0. Notes carry 4 bits of pitch,
  // 3 of duration and 2 of specifier; scale and style have 2 bits, tempo 5 and volume 4.
  static const struct {
    const char* what;
    // A song is a four-bit name length, the characters, an eight-bit pattern count and the
    // patterns. Each pattern has the identifier 000, a two-bit number, a four-bit loop value and
    // an eight-bit count of records. So "000 00 0101 00000101" is pattern 0 with loop value 5 and
    // five records.
    std::string bits;
    // 0 comes from a song type, pattern header or record identifier that is not accepted. Data
    // that merely runs out gives 1, as does a cancel.
    int result;
    // Stays "Kept" where decoding stops before the song's name, as with song type 010.
    const char* name;
    // Taken from each pattern header in turn, so the last one wins. A song without patterns leaves
    // the 3 from Prefill.
    int loop;
    // A sound command drops the old records even if its song type is then refused. Records read
    // before a fault are kept, though the result is 0.
    const char* instructions;
  } kCases[] = {
      {"every kind",
       std::string(kLength) + kProgramming + kSound +
           "0010 01000001 01000010"         // "AB"
           "00000001 000 00 0101 00000101"  // one pattern, loop 5
           "011 01 100 01000 101 1111 010 10 001 0001 011 11 " +
           kEnd,
       1, "AB", 5, "60 40; 80 40; A0 0F; 40 06; 20 10 60 C0"},
      {"scale fields",
       std::string(kLength) + kSound +
           "0000 00000001 000 00 0000 00000100"
           "010 00 010 01 010 10 010 11 " +
           kEnd,
       1, "", 0, "40 04; 40 05; 40 06; 40 07"},
      {"cancel stops at once",
       std::string(kLength) + "0000101 0" + kSound +
           "0000 00000001 000 00 0000 00000001 101 0001",
       1, "Kept", 3, "80 60; 40 07; 20 10 60 00"},
      {"unicode before the sound command",
       std::string(kLength) + "0100010 0" + kSound +
           "0001 00000000 01000001"  // the character 0x0041
           "00000001 000 00 0000 00000001 101 0010 " +
           kEnd,
       1, "A", 0, "A0 02"},
      {"unicode after the sound command",
       std::string(kLength) + kSound +
           "0001 01000001 00000001 000 00 0000 00000001 101 0010 00"
           "0100010 0" +
           kEnd,
       1, "A", 0, "A0 02"},
      {"the second song replaces the first",
       std::string(kLength) + kSound +
           "0001 01000001 00000001 000 00 0001 00000001 101 0010 00" + kSound +
           "0001 01000010 00000001 000 00 0010 00000001 101 0011 " + kEnd,
       1, "B", 2, "A0 03"},
      {"a zero character ends the name",
       std::string(kLength) + kSound +
           "0011 01000001 00000000 01000010"
           "00000001 000 00 0000 00000001 101 0100 " +
           kEnd,
       1, "A", 0, "A0 04"},
      {"no patterns",
       std::string(kLength) + kSound + "0001 01011010 00000000 " + kEnd, 1, "Z",
       3, ""},
      {"song type 010",
       std::string(kLength) + "0011101 010 0001 01011010 " + kEnd, 0, "Kept", 3,
       ""},
      {"identifier 111 after a volume change",
       std::string(kLength) + kSound +
           "0000 00000001 000 00 0000 00000011 101 0111 111 " + kEnd,
       0, "", 0, "A0 07"},
      {"identifier 000",
       std::string(kLength) + kSound +
           "0000 00000001 000 00 0000 00000010 101 0111 000 " + kEnd,
       0, "", 0, "A0 07"},
      {"identifier 110",
       std::string(kLength) + kSound +
           "0000 00000001 000 00 0000 00000010 101 0111 110 " + kEnd,
       0, "", 0, "A0 07"},
      {"pattern header 001",
       std::string(kLength) + kSound +
           "0000 00000010 000 00 0110 00000001 101 0111"
           "001 00 0000 00000001 101 0111 " +
           kEnd,
       0, "", 6, "A0 07"},
      {"loop values 3 then 5, pattern numbers in any order",
       std::string(kLength) + kSound +
           "0000 00000011 000 11 0011 00000001 101 0001"
           "000 00 0011 00000001 101 0010"
           "000 10 0101 00000001 101 0011 " +
           kEnd,
       1, "", 5, "A0 01; A0 02; A0 03"},
      {"unknown commands are passed over, whatever their fill holds",
       std::string(kLength) + "1111111 1 0100101 1 1100000 1" + kSound +
           "0000 00000001 000 00 0000 00000001 101 1001 " + kEnd,
       1, "", 0, "A0 09"},
      // Both end on a byte boundary, with no bits left for another record.
      {"data ends inside a pattern",
       std::string(kLength) + kSound +
           "0000 00000001 000 00 0000 11111111 001 0001 010 00 010 01",
       1, "", 0, "20 10 40 00; 40 05"},
      {"data ends before the second pattern",
       std::string(kLength) + kSound +
           "0000 00000101 000 00 0100 00000010 001 0001 010 00 010 01",
       1, "", 4, "20 10 40 00; 40 05"},
      {"the name runs past the data and reads as 0",
       std::string(kLength) + kSound + "1111 01000011", 1, "C", 3, ""},
      {"a note keeps specifier 3 and duration codes 6 and 7",
       std::string(kLength) + kSound +
           "0000 00000001 000 00 0000 00000010"
           "001 1101 110 11 001 0000 111 00 " +
           kEnd,
       1, "", 0, "20 D0 C0 C0; 20 00 E0 00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Tone tone;
    Prefill(tone);
    // BitBytes turns the string into bytes; the spaces only separate fields for the reader.
    EXPECT_EQ(c.result, Decode(tone, BitBytes(c.bits)));
    EXPECT_STREQ(c.name, tone.name());
    EXPECT_EQ(c.loop, tone.loop_value());
    EXPECT_EQ(c.instructions, DescribeInstructions(tone));
    // The defaults are reset in every case, including those that fail or cancel.
    EXPECT_EQ(63, tone.tempo());
    EXPECT_EQ(4, tone.default_duration());
    EXPECT_EQ(6, tone.default_octave());
  }
}

// A song of `count` tempo changes in patterns of up to 255; with `broken`
// the last record has the identifier 111.
std::string TempoSong(int count, bool broken) {
  std::string bits = std::string(kLength) + kSound + "0000 ";
  // Rounds up, as a pattern's count field holds at most 255: 600 records need 854 / 255 = 3
  // patterns, of 255, 255 and 90.
  int patterns = (count + 254) / 255;
  // Eight bits, most significant first, as the stream has them.
  for (int i = 7; i >= 0; --i)
    bits += (patterns >> i & 1) ? '1' : '0';
  for (int left = count; left > 0; left -= 255) {
    int in_pattern = left < 255 ? left : 255;
    // Every pattern has number 0, which the decoder accepts in any order.
    bits += " 000 00 0000 ";
    for (int i = 7; i >= 0; --i)
      bits += (in_pattern >> i & 1) ? '1' : '0';
    // j reaches left - 1 only in the last pattern, where left is no more than 255, so exactly one
    // record is broken. For 600 that is j = 89 with left = 90.
    for (int j = 0; j < in_pattern; ++j)
      bits += broken && j == left - 1 ? " 111" : " 100 01010";
  }
  return bits + " " + kEnd;
}

TEST(DecodeRawToneTest, FullToneKeepsTheFirst512AndReadsOn) {
  Tone tone;
  Bytes good = BitBytes(TempoSong(600, false));
  // The 600 records make 613 bytes, so the song is one that a source of permitted size can hold.
  ASSERT_LE(good.size(), Tone::kMaxSourceBytes);
  EXPECT_EQ(1, Decode(tone, good));
  EXPECT_EQ(Tone::kMaxInstructions, tone.instruction_count());
  // The index 01010 is stored in the top five bits of the byte, which makes 0x50.
  for (int i = 0; i < tone.instruction_count(); ++i)
    ASSERT_EQ(0x50, tone.instructions()[i].value) << i;

  // A fault in the 600th record is still seen.
  EXPECT_EQ(0, Decode(tone, BitBytes(TempoSong(600, true))));
  // The fault comes after 599 good records, so the tone is already full when it is met.
  EXPECT_EQ(Tone::kMaxInstructions, tone.instruction_count());
}

// A random tone over every kind and field value.
void RandomTone(std::mt19937& random, int count, Tone* tone) {
  // Names have up to 15 characters, the most a four-bit length can state. No character is 0, since
  // a zero ends the name in decoding and the rest would not come back.
  std::string name;
  const size_t name_length = random() % 16;
  for (size_t i = 0; i < name_length; ++i)
    name += static_cast<char>(1 + random() % 255);
  tone->set_name(name);
  tone->set_loop_value(static_cast<int32_t>(random() % 16));
  // Every value uses only bits that the stream carries, such as the top two of a style or the top
  // five of a tempo. Other bits would be lost in encoding and the round trip would differ.
  for (int i = 0; i < count; ++i) {
    switch (random() % 5) {
      case 0:
        tone->AddNote(static_cast<uint8_t>(random() % 16 << 4),
                      static_cast<uint8_t>(1 << random() % 8),
                      static_cast<uint8_t>(random() % 4 << 6));
        break;
      case 1:
        tone->AddInstruction(InstrScale,
                             static_cast<uint8_t>(4 + random() % 4));
        break;
      case 2:
        tone->AddInstruction(InstrStyle,
                             static_cast<uint8_t>(random() % 4 << 6));
        break;
      case 3:
        tone->AddInstruction(InstrTempo,
                             static_cast<uint8_t>(random() % 32 << 3));
        break;
      default:
        tone->AddInstruction(InstrVolume, static_cast<uint8_t>(random() % 16));
        break;
    }
  }
}

TEST(DecodeRawToneTest, EveryEncodedToneDecodesToItself) {
  std::mt19937 random(2024);
  for (int round = 0; round < 600; ++round) {
    // The count is at least 1, because a tone without records encodes to nothing. The edge rounds
    // give 80, 81 or 82 records: one full pattern, or one with a short second pattern.
    int count;
    if (round % 10 == 0)
      count = Tone::kMaxInstructions;
    else if (round % 10 == 1)
      count = 80 + static_cast<int>(round % 3);  // pattern edges
    else
      count = 1 + static_cast<int>(random() % Tone::kMaxInstructions);
    Tone original;
    RandomTone(random, count, &original);
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << count);
    Bytes stream = Encode(original);
    ASSERT_FALSE(stream.empty());

    Tone decoded;
    ASSERT_EQ(1, Decode(decoded, stream));
    EXPECT_STREQ(original.name(), decoded.name());
    EXPECT_EQ(original.loop_value(), decoded.loop_value());
    ASSERT_EQ(original.instruction_count(), decoded.instruction_count());
    EXPECT_EQ(DescribeInstructions(original), DescribeInstructions(decoded));
    // Encoding the result again also covers what the comparisons above do not look at.
    EXPECT_EQ(stream, Encode(decoded));
  }
}

TEST(DecodeRawToneTest, AnyBytesGiveAToneThatEncodesCompletely) {
  std::mt19937 random(99);
  Tone base;
  RandomTone(random, 300, &base);
  const Bytes valid = Encode(base);
  for (int round = 0; round < 3000; ++round) {
    Bytes data;
    // Odd rounds use pure noise, which seldom gets past the first fields; even rounds start from a
    // real stream and so reach the patterns and records.
    if (round % 2) {
      data.resize(random() % 1100);
      for (auto& b : data)
        b = static_cast<unsigned char>(random());
    } else {
      // A real stream with a few bytes changed and maybe cut short.
      data = valid;
      for (int flips = 1 + random() % 4; flips > 0; --flips)
        data[random() % data.size()] ^= static_cast<unsigned char>(random());
      // The + 1 lets the whole stream survive, and a length of 0 is possible too.
      data.resize(random() % (data.size() + 1));
    }
    Tone tone;
    // The result is ignored on purpose: a failed decode may leave a partly filled tone, and that
    // tone has to encode as well.
    tone.DecodeRawTone(data.data(), data.size());
    ASSERT_LE(tone.instruction_count(), Tone::kMaxInstructions);
    Bytes stream = Encode(tone);
    if (tone.instruction_count() == 0) {
      ASSERT_TRUE(stream.empty());
      continue;
    }
    ASSERT_GE(stream.size(), 9u);
    ASSERT_LE(stream.size(), Tone::kMaxStreamBytes);
    // The first decode may drop or repair things, but from here on the stream must be stable: it
    // decodes with success and encodes to the same bytes.
    Tone again;
    ASSERT_EQ(1, Decode(again, stream));
    ASSERT_EQ(stream, Encode(again));
  }
}

}  // namespace
}  // namespace brassfinch
