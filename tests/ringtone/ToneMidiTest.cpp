#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ringtone/Tone.h"
#include "ringtone/ToneMidi.h"
#include "ringtone/TonePerformance.h"
#include "tests/ringtone/ToneTestSupport.h"

namespace brassfinch {
namespace {

Bytes Midi(const char* text) {
  Tone tone;
  tone.ParseToneText(text);
  TonePerformance performance;
  performance.Perform(tone);
  unsigned char buffer[kMaxMidiBytes];
  const size_t size = BuildMidiFile(performance, buffer, sizeof(buffer));
  return Bytes(buffer, buffer + size);
}

TEST(ToneMidiTest, FileBytes) {
  static const struct {
    const char* text;
    const char* midi;
  } kCases[] = {
      // A tempo at the start, an A of octave 5 (key 81) at volume 7
      // (velocity 59) for 7/8 of a quarter (2688 ticks), then 384 ticks of
      // its gap before the end of the track.
      {"x:b=100:a5",
       "4D 54 68 64 00 00 00 06 00 00 00 01 0C 00 "  // MThd, format 0, 1, 3072
       "4D 54 72 6B 00 00 00 1D "                    // MTrk, 29 bytes
       "00 FF 03 01 78 "                             // track name "x"
       "00 C0 50 "                                   // program 81
       "00 FF 51 03 09 27 C0 "                       // 600,000 us a quarter
       "00 90 51 3B "                                // note on
       "95 00 80 51 40 "                             // 2688 later, note off
       "83 00 FF 2F 00"},                            // 384 later, the end
      // No tempo change: 63 beats per minute is stated; a pause and a
      // note at volume 0 keep their time but have no events; staccato
      // holds for half the length, volume 15 is velocity 127.
      {"Hi:d=4,o=5:p,v=0,c,v=15,s=s,8c6",
       "4D 54 68 64 00 00 00 06 00 00 00 01 0C 00 "
       "4D 54 72 6B 00 00 00 1F "
       "00 FF 03 02 48 69 "     // "Hi"
       "00 FF 51 03 0E 88 3D "  // 952,381 us
       "00 C0 50 "
       "B0 00 90 54 7F "   // 6144 ticks on: C of octave 6
       "86 00 80 54 40 "   // 768 later
       "86 00 FF 2F 00"},  // the rest of the eighth
      // No instructions: the name, the tempo, the program, the end.
      {":b=63:",
       "4D 54 68 64 00 00 00 06 00 00 00 01 0C 00 "
       "4D 54 72 6B 00 00 00 12 "
       "00 FF 03 00 "
       "00 FF 51 03 0E 88 3D "
       "00 C0 50 "
       "00 FF 2F 00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.midi, ToHex(Midi(c.text)));
  }
}

TEST(ToneMidiTest, TempoChangesAndContinuousNotes) {
  Tone tone;
  tone.set_name("T");
  tone.AddInstruction(InstrStyle, 0x40);  // continuous
  tone.AddNote(0xA0, 4, 0x00);
  tone.AddInstruction(InstrTempo, 0xF8);  // 900
  tone.AddNote(0xA0, 4, 0x00);
  TonePerformance performance;
  performance.Perform(tone);
  unsigned char buffer[kMaxMidiBytes];
  const size_t size = BuildMidiFile(performance, buffer, sizeof(buffer));
  EXPECT_EQ(
      "4D 54 68 64 00 00 00 06 00 00 00 01 0C 00 "
      "4D 54 72 6B 00 00 00 2C "
      "00 FF 03 01 54 "
      "00 FF 51 03 0E 88 3D "
      "00 C0 50 "
      "00 90 51 3B "
      "98 00 80 51 40 "        // off after the whole quarter, 3072 ticks
      "00 FF 51 03 01 04 6B "  // 66,667 us
      "00 90 51 3B "           // the next note at once
      "98 00 80 51 40 "
      "00 FF 2F 00",
      ToHex(Bytes(buffer, buffer + size)));
}

TEST(ToneMidiTest, LongestToneFitsItsBound) {
  // Every event a note far from the one before: 512 notes of the longest
  // length, each with a 4-byte delta, and the longest name.
  Tone tone;
  tone.set_name("FifteenLetters!");
  while (tone.instruction_count() < Tone::kMaxInstructions)
    tone.AddNote(0x10, 1, 0x80);
  TonePerformance performance;
  performance.Perform(tone);
  unsigned char buffer[kMaxMidiBytes + 1];
  const size_t size = BuildMidiFile(performance, buffer, sizeof(buffer));
  ASSERT_GT(size, 0u);
  EXPECT_LE(size, kMaxMidiBytes);
}

TEST(ToneMidiTest, ShortBufferGetsNothing) {
  Tone tone;
  tone.ParseToneText("x:b=100:a5");
  TonePerformance performance;
  performance.Perform(tone);
  unsigned char buffer[64];
  const size_t size = BuildMidiFile(performance, buffer, sizeof(buffer));
  ASSERT_EQ(51u, size);
  std::memset(buffer, 0x5A, sizeof(buffer));
  EXPECT_EQ(0u, BuildMidiFile(performance, buffer, size - 1));
  EXPECT_EQ(0x5A, buffer[size - 1]);
}

TEST(ToneMidiTest, WritesTheFile) {
  TempDir dir;
  TestPlatform platform;
  Tone tone;
  tone.ParseToneText("x:b=100:a5");
  TonePerformance performance;
  performance.Perform(tone);
  const std::string path = dir.Path("x.mid");
  ASSERT_EQ(1, WriteMidiFile(platform, path.c_str(), performance));
  EXPECT_EQ(Midi("x:b=100:a5"), ReadFile(path));
}

}  // namespace
}  // namespace brassfinch
