/*
 * Pins how a tone stores instructions and how note lengths and tempos become stream codes. The
 * append tests fill a fresh tone and compare its hex text from DescribeInstructions, so order and
 * coded bytes both count. An append returns 1 when the instruction was stored and 0 when the tone
 * is full.
 */
#include "ringtone/Tone.h"

#include <gtest/gtest.h>

#include "tests/ringtone/ToneTestSupport.h"

namespace brassfinch {
namespace {

TEST(ToneTest, NewToneHoldsItsDefaults) {
  Tone tone;
  EXPECT_STREQ("New tone", tone.name());
  EXPECT_EQ(0, tone.loop_value());
  EXPECT_EQ(6, tone.default_octave());
  EXPECT_EQ(63, tone.tempo());
  EXPECT_EQ(4, tone.default_duration());
  EXPECT_EQ(0, tone.instruction_count());
}

TEST(ToneTest, AppendsKeepTheirOrderAndBytes) {
  Tone tone;
  EXPECT_EQ(1, tone.AddNote(0xA0, 4, 0x00));            // A, quarter
  EXPECT_EQ(1, tone.AddNote(0x10, 8, 0x40));            // C, dotted eighth
  EXPECT_EQ(1, tone.AddInstruction(InstrTempo, 0x40));  // 63 bpm
  EXPECT_EQ(1, tone.AddInstruction(InstrScale, 6));
  EXPECT_EQ(4, tone.instruction_count());
  // Length 4 has two trailing zero bits and is stored as 0x40; length 8 has three and becomes
  // 0x60.
  EXPECT_EQ("20 A0 40 00; 20 10 60 40; 80 40; 40 06",
            DescribeInstructions(tone));
}

TEST(ToneTest, DefaultDurationMarkTakesTheTonesDefault) {
  Tone tone;
  tone.set_default_duration(8);
  tone.AddNote(0x10, Tone::kDefaultDurationMark, 0);
  // The mark is resolved at the append: the first note keeps 0x60 for 8, while the second is coded
  // 0xA0 for 32.
  tone.set_default_duration(32);
  tone.AddNote(0x10, Tone::kDefaultDurationMark, 0x80);
  EXPECT_EQ("20 10 60 00; 20 10 A0 80", DescribeInstructions(tone));
}

TEST(ToneTest, FullToneIgnoresFurtherAppends) {
  Tone tone;
  for (int i = 0; i < Tone::kMaxInstructions; ++i)
    ASSERT_EQ(1, tone.AddInstruction(InstrVolume, static_cast<uint8_t>(i)));
  EXPECT_EQ(0, tone.AddNote(0x10, 4, 0));
  EXPECT_EQ(0, tone.AddInstruction(InstrScale, 4));
  EXPECT_EQ(Tone::kMaxInstructions, tone.instruction_count());
  const ToneInstruction& last = tone.instructions()[Tone::kMaxInstructions - 1];
  EXPECT_EQ(InstrVolume, last.kind);
  // The last i was 511, cut to 0xFF by the cast; the refused appends must not overwrite it.
  EXPECT_EQ(511 & 0xFF, last.value);
}

// The code is the bit count shifted left by 5: 12 is 1100 in binary, so 2 << 5 gives 0x40. Zero
// has no set bit and gives 0x00.
TEST(ToneTest, DurationCodeCountsTrailingZeroBits) {
  static const struct {
    int divisor;
    int code;
  } kCases[] = {{0, 0x00},   {1, 0x00},   {2, 0x20},  {3, 0x00},  {4, 0x40},
                {5, 0x00},   {6, 0x20},   {8, 0x60},  {12, 0x40}, {16, 0x80},
                {24, 0x60},  {32, 0xA0},  {48, 0x80}, {64, 0xC0}, {96, 0xA0},
                {128, 0xE0}, {192, 0xC0}, {255, 0x00}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.divisor);
    EXPECT_EQ(c.code, Tone::DurationCode(static_cast<uint8_t>(c.divisor)));
  }
}

// An index is the entry number times 8. 800 is entry 30, 0xF0, so 801 moves on to entry 31, 0xF8,
// where larger tempos stay too.
TEST(ToneTest, TempoIndexTakesTheFirstEntryAtOrAbove) {
  static const struct {
    int32_t bpm;
    int index;
  } kCases[] = {
      {-5, 0x00},     {0, 0x00},         {24, 0x00},       {25, 0x00},
      {26, 0x08},     {57, 0x40},        {62, 0x40},       {63, 0x40},
      {64, 0x48},     {100, 0x60},       {120, 0x70},      {160, 0x80},
      {800, 0xF0},    {801, 0xF8},       {900, 0xF8},      {901, 0xF8},
      {100000, 0xF8}, {INT32_MIN, 0x00}, {INT32_MAX, 0xF8}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bpm);
    EXPECT_EQ(c.index, TempoIndex(c.bpm));
  }
  // Every entry maps to itself.
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(i << 3, TempoIndex(kTempoTable[i])) << i;
}

TEST(ToneTest, SetNameKeepsFifteenCharacters) {
  Tone tone;
  tone.set_name("Sixteen letters!");
  EXPECT_STREQ("Sixteen letters", tone.name());
  // The view spans five bytes, but the name ends at the zero byte inside it.
  tone.set_name(std::string_view("ab\0cd", 5));
  EXPECT_STREQ("ab", tone.name());
  tone.set_name("");
  EXPECT_STREQ("", tone.name());
}

}  // namespace
}  // namespace brassfinch
