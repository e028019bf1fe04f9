// Ringtone text written from a tone and read back: the same stream, byte
// for byte, whenever the notation can say the tune; a note when it cannot.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "ringtone/ToneTextWriter.h"
#include "testing/Fixtures.h"
#include "tests/ringtone/ToneTestSupport.h"

namespace brassfinch {
namespace {

class NoteControl : public JobControl {};

// The stream of the text's tone, as a file of that text converts to.
Bytes StreamOfText(const std::string& text) {
  Tone tone;
  tone.ParseToneText(text);
  return Encode(tone);
}

TEST(ToneTextWriterTest, TextsReadBackToTheSameStream) {
  static const char* const kTexts[] = {
      "Tune:d=8,o=5,b=100:c,e,g,2c6.,p,16a#4:,s=s,v=10",
      "Evening Chimes Long:d=4,o=5,b=63:8g.,16g",
      "x:b = 120:c",
      "x:b=62:c",
      "x:b=64:c",
      "x:b=901:c",
      "x:b=0:c",
      "x:d=3:c,c",
      "x:o=7:c,c5,c",
      "x:o=5:p,p4",
      "x:o=5:e#,b#,h#,p#",
      "x::c:d,e",
      "x:d=4,l=15,s=c,v=7:c",
      "x::c9,c5,c1,c13,64c,128d,s=c,s=s,s,v=15,v=0",
      ":d=4:c",
      "Nothing:d=4",
      "\xE9t\xE9:d=16:c,d,e,f,g,a,b,c7,d7,e7",
  };
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    Tone tone;
    ASSERT_EQ(1, tone.ParseToneText(text));
    NoteControl control;
    const std::string written = WriteToneText(tone, &control);
    SCOPED_TRACE(written);
    EXPECT_EQ(Encode(tone), StreamOfText(written));
    // A ten-character name at most, so nothing is cut.
    EXPECT_EQ(nullptr, control.note());
  }
}

TEST(ToneTextWriterTest, EveryFixtureAndCorpusToneReadsBack) {
  auto bytes_of = [](const std::string& text) {
    return Bytes(text.begin(), text.end());
  };
  std::vector<std::pair<std::string, Bytes>> sources = {
      {"tune", bytes_of(MakeTuneText())},
      {"long", bytes_of(MakeLongTuneText())},
      {"mixed", bytes_of(MakeMixedTuneText())},
  };
  for (const char* folder :
       {"fuzz_tone_text", "fuzz_raw_tone", "fuzz_tone_round_trip"}) {
    for (const auto& entry : std::filesystem::directory_iterator(
             std::string(BRASSFINCH_FUZZ_CORPUS) + "/" + folder))
      sources.push_back(
          {entry.path().string(), ReadFile(entry.path().string())});
  }
  TestPlatform platform;
  TempDir dir;
  for (const auto& [name, bytes] : sources) {
    SCOPED_TRACE(name);
    const std::string path = dir.Path("source.txt");
    WriteFile(path, bytes);
    Tone tone;
    tone.LoadToneFile(platform, path.c_str());
    NoteControl control;
    const std::string written = WriteToneText(tone, &control);
    SCOPED_TRACE(written);
    const char* note = control.note();
    if (std::strlen(tone.name()) > Tone::kMaxTextNameLength) {
      EXPECT_STREQ(kNoteTextNameCut, note);
      continue;
    }
    // This stream sets the tempo it starts at once more, after a style
    // change, which text cannot say; it plays the same without.
    if (std::filesystem::path(name).filename() == "styles") {
      EXPECT_STREQ(kNoteTextReordered, note);
      continue;
    }
    EXPECT_EQ(Encode(tone), StreamOfText(written));
    if (note) {
      EXPECT_STREQ(kNoteTextLong, note);
    }
    // Written as a file and converted as one, the text gives the stream.
    if (written.size() <= Tone::kMaxSourceBytes) {
      WriteFile(path, written);
      Tone back;
      back.LoadToneFile(platform, path.c_str());
      EXPECT_EQ(Encode(tone), Encode(back));
    }
  }
}

TEST(ToneTextWriterTest, SettingsAreTheShortestThatHoldTheTune) {
  static const struct {
    const char* text;
    const char* written;
  } kCases[] = {
      // The parser's own defaults are never written.
      {"x:d=4,o=6,b=63:c,d", "x::c,d"},
      // Mostly eighths in octave 5: both become defaults.
      {"x::8c5,8d5,8e5,8f5,8g5,8a5,4b5", "x:d=8,o=5:c,d,e,f,g,a,4b"},
      // Too few notes to pay for a setting: a tie keeps the plain default.
      {"x::8c5,8d5", "x::8c5,8d5"},
      {"x::8c5,8d5,8e5,8f5,8g5,4a5", "x:o=5:8c,8d,8e,8f,8g,a"},
      {"x:b=100:c", "x:b=100:c"},
      {"x:b=57:c", "x:b=62:c"},
      {"x::c.,c:,p#", "x::c.,c:,c"},
      {"x:o=5:s=c,v=3,c,s", "x::s=c,v=3,c5,s=n"},
      // A scale change to the octave already played is written with
      // another octave the stream sends the same way.
      {"x::c9", "x::c1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    Tone tone;
    ASSERT_EQ(1, tone.ParseToneText(c.text));
    EXPECT_EQ(c.written, WriteToneText(tone, nullptr));
  }
}

TEST(ToneTextWriterTest, WhatTheNotationCannotSayIsNoted) {
  static const struct {
    const char* what;
    Bytes instructions;  // kind, value, duration, specifier for each
    int32_t loop;
    const char* note;
  } kCases[] = {
      {"a tempo change after the start",
       {0x20, 0x10, 0x40, 0x00, 0x80, 0x60, 0, 0, 0x20, 0x10, 0x40, 0x00},
       0,
       kNoteTextInexact},
      {"a loop", {0x20, 0x10, 0x40, 0x00}, 3, kNoteTextInexact},
      {"two-thirds", {0x20, 0x10, 0x40, 0xC0}, 0, kNoteTextInexact},
      {"a note value without a pitch",
       {0x20, 0xE0, 0x40, 0x00},
       0,
       kNoteTextReordered},
      {"a scale change before a style change",
       {0x40, 0x07, 0, 0, 0x60, 0x80, 0, 0, 0x20, 0x10, 0x40, 0x00},
       0,
       kNoteTextReordered},
      {"two scale changes",
       {0x40, 0x07, 0, 0, 0x40, 0x06, 0, 0, 0x20, 0x10, 0x40, 0x00},
       0,
       kNoteTextReordered},
      {"a scale change at the end",
       {0x20, 0x10, 0x40, 0x00, 0x40, 0x07, 0, 0},
       0,
       kNoteTextReordered},
      {"a scale change to the octave played",
       {0x40, 0x05, 0, 0, 0x20, 0x10, 0x40, 0x00},
       0,
       nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Tone tone;
    for (size_t i = 0; i + 3 < c.instructions.size(); i += 4) {
      if (c.instructions[i] == InstrNote)
        ASSERT_EQ(1, tone.AddNote(c.instructions[i + 1],
                                  1 << (c.instructions[i + 2] >> 5),
                                  c.instructions[i + 3]));
      else
        ASSERT_EQ(
            1, tone.AddInstruction(c.instructions[i], c.instructions[i + 1]));
    }
    tone.set_loop_value(c.loop);
    NoteControl control;
    const std::string written = WriteToneText(tone, &control);
    SCOPED_TRACE(written);
    EXPECT_STREQ(c.note, control.note());
    if (!c.note) {
      EXPECT_EQ(Encode(tone), StreamOfText(written));
    }
  }
}

TEST(ToneTextWriterTest, NamesTheTextCannotCarryAreMadeSafe) {
  static const struct {
    const char* name;
    const char* start;
  } kCases[] = {
      {"A:B", "A B:"},
      {"\tTab", " Tab:"},
      {"Fifteen letters", "Fifteen le:"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Tone tone;
    tone.set_name(c.name);
    tone.AddNote(0x10, 4, 0);
    NoteControl control;
    const std::string written = WriteToneText(tone, &control);
    EXPECT_EQ(0u, written.rfind(c.start, 0)) << written;
    EXPECT_STREQ(kNoteTextNameCut, control.note());
  }
}

}  // namespace
}  // namespace brassfinch
