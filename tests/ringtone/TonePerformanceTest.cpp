/*
 * Checks how a Tone becomes a list of timed events with positions in ticks and microseconds. The
 * tests fill a Tone from text, from a raw stream or instruction by instruction, run Perform on it
 * and compare events and totals. Describe turns the events into one string, so that a whole tune
 * is compared at once, and FillEverything supplies the broad tone that several tests share. The
 * static helpers for note length, sounding length, pitch and tempo are checked directly against
 * tables or formulas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ringtone/Tone.h"
#include "ringtone/TonePerformance.h"
#include "tests/ringtone/ToneTestSupport.h"

namespace brassfinch {
namespace {

// Events in short: a note as "key start+length/sounding vVOLUME", a pause
// as "p start+length", changes as "tBPM start", "sSTYLE start" and
// "vVOLUME start"; times in ticks, 3072 a quarter.
std::string Describe(const TonePerformance& performance) {
  std::string text;
  char part[64];
  for (int32_t i = 0; i < performance.event_count(); ++i) {
    const ToneEvent& e = performance.events()[i];
    // Widened to match %lld, as the 64-bit tick type need not be long long on every platform.
    const long long start = e.start_tick;
    switch (e.kind) {
      case kEventNote:
        std::snprintf(part, sizeof(part), "%d %lld+%lld/%lld v%d", e.midi_note,
                      start, static_cast<long long>(e.length_ticks),
                      static_cast<long long>(e.sound_ticks), e.volume);
        break;
      case kEventPause:
        std::snprintf(part, sizeof(part), "p %lld+%lld", start,
                      static_cast<long long>(e.length_ticks));
        break;
      case kEventTempo:
        std::snprintf(part, sizeof(part), "t%d %lld", e.tempo, start);
        break;
      case kEventStyle:
        std::snprintf(part, sizeof(part), "s%d %lld", e.style, start);
        break;
      case kEventVolume:
        std::snprintf(part, sizeof(part), "v%d %lld", e.volume, start);
        break;
    }
    // The separator goes before every event but the first, so a performance without events gives
    // an empty string.
    if (i)
      text += "; ";
    text += part;
  }
  return text;
}

// A tone using every duration, specifier, style, the tempo extremes and
// volume, and the values only a raw stream can hold: what the text notation
// can say first, then instructions as the raw decoder stores them.
void FillEverything(Tone* tone) {
  // The colon after a note is the double dot: "c:" lasts 3072 x 1.75 = 5376 ticks. Two-thirds
  // lengths are added by hand below. The order matters, as the tests rely on event indexes and
  // start times that follow from it.
  tone->ParseToneText(
      "All:d=4,o=4,b=125:1c,2d,4e,8f,16g,32a,64b,128c5,c.,c:,s=c,c,s=s,c,"
      "s=n,c,v=15,c,v=0,c,v=1,c,p,e#,b#");
  tone->AddNote(0x10, 4, 0xC0);            // two-thirds of a quarter
  tone->AddInstruction(InstrTempo, 0x00);  // 25 beats per minute
  tone->AddNote(0x10, 4, 0x00);
  tone->AddInstruction(InstrTempo, 0xF8);  // 900
  tone->AddNote(0x10, 4, 0x00);
  tone->AddInstruction(InstrStyle, 0xC0);  // reserved: natural
  tone->AddNote(0xE0, 4, 0x00);            // no such note: silent
  tone->AddInstruction(InstrScale, 9);     // low bits 01: octave 5
  tone->AddNote(0x10, 4, 0x00);
}

// In the first case the lengths add up to 16704 ticks, or 5.4375 quarters; at 600,000 us a quarter
// that is 3,262,500 us. The closing style and volume changes take no time and sit at the very end.
// A tempo of 63 is the default and yields no event, and an octave change shows only in the keys
// that follow.
TEST(TonePerformanceTest, Tunes) {
  static const struct {
    const char* label;
    std::string source;  // text, or a raw stream
    const char* events;
    long long length_ticks;
    long long length_us;
  } kCases[] = {
      {"the whole worked text",
       "Tune:d=8,o=5,b=100:c,e,g,2c6.,p,16a#4:,s=s,v=10",
       "t100 0; 72 0+1536/1344 v7; 76 1536+1536/1344 v7; "
       "79 3072+1536/1344 v7; 84 4608+9216/8064 v7; p 13824+1536; "
       "70 15360+1344/1176 v7; s2 16704; v10 16704",
       16704, 3'262'500},
      {"the default tempo", "Evening Chimes Long:d=4,o=5,b=63:8g.,16g",
       "79 0+2304/2016 v7; 79 2304+768/672 v7", 3072, 952'381},
      {"a raw stream",
       std::string("\x02\x4A\x3A\x51\x51\xD5\xB9\x94\x04\x00\x02"
                   "\x69\x00\x00\x01",
                   15),
       "81 0+3072/2688 v7", 3072, 952'381},
      {"a scale change that sets the octave alone", "x:o=4:p,c",
       "p 0+3072; 60 3072+3072/2688 v7", 6144, 1'904'762},
      {"no instructions", "x:b=63:", "", 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    Tone tone;
    // Tells the two source forms apart by the first byte: the raw stream starts with 2, while the
    // texts start with a letter, such as "T" at 84. The cast keeps bytes from 0x80 up from
    // counting as negative. An empty source would not fit this test.
    if (static_cast<unsigned char>(c.source[0]) <= 10)
      ASSERT_EQ(1, tone.DecodeRawTone(
                       reinterpret_cast<const unsigned char*>(c.source.data()),
                       c.source.size()));
    else
      ASSERT_EQ(1, tone.ParseToneText(c.source));
    TonePerformance performance;
    performance.Perform(tone);
    EXPECT_EQ(c.events, Describe(performance));
    EXPECT_EQ(c.length_ticks, performance.length_ticks());
    EXPECT_EQ(c.length_us, performance.length_us());
  }
}

TEST(TonePerformanceTest, EveryDurationSpecifierStyleTempoAndVolume) {
  Tone tone;
  FillEverything(&tone);
  TonePerformance performance;
  performance.Perform(tone);
  EXPECT_EQ(
      "t125 0; 60 0+12288/10752 v7; 62 12288+6144/5376 v7; "
      "64 18432+3072/2688 v7; 65 21504+1536/1344 v7; 67 23040+768/672 v7; "
      "69 23808+384/336 v7; 71 24192+192/168 v7; 72 24384+96/84 v7; "
      "60 24480+4608/4032 v7; 60 29088+5376/4704 v7; "
      "s1 34464; 60 34464+3072/3072 v7; s2 37536; 60 37536+3072/1536 v7; "
      "s0 40608; 60 40608+3072/2688 v7; v15 43680; 60 43680+3072/2688 v15; "
      "v0 46752; 60 46752+3072/2688 v0; v1 49824; 60 49824+3072/2688 v1; "
      "p 52896+3072; 65 55968+3072/2688 v1; 72 59040+3072/2688 v1; "
      "60 62112+2048/1792 v1; t25 64160; 60 64160+3072/2688 v1; "
      "t900 67232; 60 67232+3072/2688 v1; s0 70304; p 70304+3072; "
      "72 73376+3072/2688 v1",
      Describe(performance));
  // The last note starts at 73376 and adds its full 3072 ticks, so the total includes the gap
  // after its sound.
  EXPECT_EQ(76448, performance.length_ticks());

  // Microseconds: 156.25 a tick at 125 beats per minute, each tempo
  // counting on from where it began.
  static const struct {
    // Counts all events, changes and pauses included: the tempo change is event 0, so the first
    // note is 1.
    int index;
    long long start_us;
    long long length_us;
    // At 900 this is 7/8 of the rounded quarter: 66,667 x 7/8 = 58,333.6, stated as 58,334. The
    // exact quarter would give 58,333.3.
    long long sound_us;
  } kTimes[] = {
      {1, 0, 1'920'000, 1'680'000},            // whole
      {8, 3'810'000, 15'000, 13'125},          // 128th
      {28, 10'025'000, 2'400'000, 2'100'000},  // at 25
      {30, 12'425'000, 66'667, 58'334},        // at 900
      {33, 12'558'334, 66'667, 58'334},
  };
  // Rounded lengths are what gets added up. The note at 900 starts at 12,425,000 and the pause
  // after it at 12,491,667, so event 33 starts at 12,558,334 and the total ends in 1 rather than
  // 0.
  for (const auto& t : kTimes) {
    SCOPED_TRACE(t.index);
    ASSERT_LT(t.index, performance.event_count());
    const ToneEvent& e = performance.events()[t.index];
    EXPECT_EQ(t.start_us, e.start_us);
    EXPECT_EQ(t.length_us, e.length_us);
    EXPECT_EQ(t.sound_us, e.sound_us);
  }
  // A quarter of 66,666.67 us is stated as 66,667.
  EXPECT_EQ(12'625'001, performance.length_us());
  EXPECT_STREQ("All", performance.name());
}

// Tempo, style and volume changes must have length 0 in both units, or the sums here would run
// ahead of the next start. Start times in microseconds have to equal the sum of the stated lengths
// exactly, with no drift from rounding.
TEST(TonePerformanceTest, EachEventStartsWhereTheOneBeforeEnds) {
  Tone tone;
  FillEverything(&tone);
  TonePerformance performance;
  performance.Perform(tone);
  int64_t tick = 0;
  int64_t us = 0;
  for (int32_t i = 0; i < performance.event_count(); ++i) {
    SCOPED_TRACE(i);
    const ToneEvent& e = performance.events()[i];
    EXPECT_EQ(tick, e.start_tick);
    EXPECT_EQ(us, e.start_us);
    EXPECT_LE(e.sound_ticks, e.length_ticks);
    EXPECT_LE(e.sound_us, e.length_us);
    tick += e.length_ticks;
    us += e.length_us;
  }
  EXPECT_EQ(tick, performance.length_ticks());
  EXPECT_EQ(us, performance.length_us());
}

TEST(TonePerformanceTest, NoteLengths) {
  // Whole, dotted x 1.5, double dotted x 1.75, two-thirds, halving with
  // each code down to the 128th that code 7 stands for.
  static const struct {
    unsigned code;
    unsigned specifier;
    int64_t ticks;
  } kCases[] = {{0, 0, 12288}, {0, 1, 18432}, {0, 2, 21504}, {0, 3, 8192},
                {1, 0, 6144},  {2, 0, 3072},  {2, 1, 4608},  {2, 2, 5376},
                {2, 3, 2048},  {3, 0, 1536},  {4, 0, 768},   {5, 0, 384},
                {5, 3, 256},   {6, 0, 192},   {7, 0, 96},    {7, 1, 144},
                {7, 2, 168},   {7, 3, 64}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.code << "/" << c.specifier);
    const int64_t ticks = TonePerformance::NoteTicks(c.code, c.specifier);
    EXPECT_EQ(c.ticks, ticks);
    // Every style's part is a whole number of ticks.
    EXPECT_EQ(ticks, TonePerformance::SoundTicks(ticks, kStyleContinuous));
    // Multiplied out instead of divided, so that a lost fraction would show. The double-dotted
    // 128th has 168 ticks: 168 x 7 = 1176 = 147 x 8.
    EXPECT_EQ(ticks * 7, TonePerformance::SoundTicks(ticks, kStyleNatural) * 8);
    EXPECT_EQ(ticks, TonePerformance::SoundTicks(ticks, kStyleStaccato) * 2);
  }
}

TEST(TonePerformanceTest, PitchIsEqualTemperamentFromA440) {
  EXPECT_EQ(440'000, TonePerformance::NoteMillihertz(10, 4));
  EXPECT_EQ(880'000, TonePerformance::NoteMillihertz(10, 5));
  for (unsigned octave = 4; octave <= 7; ++octave) {
    // Value 13 is the C above the octave it is written in: in octave 4 it gives key 12 x 5 + 12 =
    // 72. Value 10 there gives 69, the A of 440 Hz.
    for (unsigned value = 1; value <= 13; ++value) {
      SCOPED_TRACE(testing::Message() << value << " in " << octave);
      const int key = static_cast<int>(12 * (octave + 1) + value - 1);
      const double hz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
      // The tolerance is relative, about 0.0044 Hz at 440 Hz. That leaves room for rounding to a
      // whole millihertz and is far less than a semitone.
      EXPECT_NEAR(hz, TonePerformance::NoteMillihertz(value, octave) / 1000.0,
                  hz * 1e-5);
    }
  }
  // Values outside 1 to 13 and octaves above 7 have no pitch and must give 0.
  EXPECT_EQ(0, TonePerformance::NoteMillihertz(0, 4));
  EXPECT_EQ(0, TonePerformance::NoteMillihertz(14, 4));
  EXPECT_EQ(0, TonePerformance::NoteMillihertz(1, 8));
}

// The result is 60,000,000 divided by the tempo, rounded to nearest: 63 gives 952,380.95, stated
// as 952,381. A tempo of 0 must give 0 instead of dividing by it.
TEST(TonePerformanceTest, QuarterLengths) {
  static const struct {
    int32_t bpm;
    int32_t us;
  } kCases[] = {{25, 2'400'000}, {63, 952'381}, {100, 600'000},
                {125, 480'000},  {900, 66'667}, {0, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bpm);
    EXPECT_EQ(c.us, TonePerformance::QuarterMicroseconds(c.bpm));
  }
}

// The tempo change takes one of the instruction slots, which leaves 511 for notes. At 25 beats per
// minute each lasts 4 x 2,400,000 x 1.75 = 16,800,000 us. The total of 8,584,800,000 us does not
// fit in 32 bits, hence the int64_t in the expected value.
TEST(TonePerformanceTest, LongestToneStaysWithinItsBound) {
  Tone tone;
  tone.AddInstruction(InstrTempo, 0x00);
  while (tone.instruction_count() < Tone::kMaxInstructions)
    tone.AddNote(0x10, 1, 0x80);  // whole, double dotted
  TonePerformance performance;
  performance.Perform(tone);
  EXPECT_EQ(Tone::kMaxInstructions, performance.event_count());
  EXPECT_EQ(int64_t{511} * 16'800'000, performance.length_us());
  EXPECT_LT(performance.length_us(), TonePerformance::kMaxLengthUs);
}

// The first tone ends at volume 1 and tempo 900. The second must start at tick 0 with volume 7
// again, and its name and loop value must replace the earlier ones.
TEST(TonePerformanceTest, PerformingAgainStartsOver) {
  Tone tone;
  FillEverything(&tone);
  TonePerformance performance;
  performance.Perform(tone);
  Tone other;
  other.ParseToneText("Two:d=4,o=5:a");
  other.set_loop_value(3);
  performance.Perform(other);
  EXPECT_EQ("81 0+3072/2688 v7", Describe(performance));
  EXPECT_STREQ("Two", performance.name());
  EXPECT_EQ(3, performance.loop_value());
}

}  // namespace
}  // namespace brassfinch
