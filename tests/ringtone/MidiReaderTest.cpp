// MIDI files byte by byte: the header and track structure, and files that
// break off or hold what no file should. The music itself is checked on
// files made with mido (tests/tools/check_midi_in.py).

#include <gtest/gtest.h>

#include <filesystem>

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "ringtone/MidiReader.h"
#include "tests/ringtone/ToneTestSupport.h"

namespace brassfinch {
namespace {

// Adds nothing to JobControl; it gives the tests an object whose reason() can be read after a
// call.
class ReasonControl : public JobControl {};

// A file of one track chunk holding `events`, at 96 ticks a quarter unless
// `division` says otherwise.
Bytes MidiFile(const Bytes& events, unsigned division = 96) {
  // The chunk length of 6 covers format, track count and division, two bytes each with the high
  // byte first.
  Bytes file = {'M',
                'T',
                'h',
                'd',
                0,
                0,
                0,
                6,
                0,
                0,  // format 0
                0,
                1,  // one track
                static_cast<unsigned char>(division >> 8),
                static_cast<unsigned char>(division)};
  // The length is that of the events as given, so a case that breaks off does so inside an event
  // while its chunk is still whole.
  const size_t length = events.size();
  Bytes track = {'M',
                 'T',
                 'r',
                 'k',
                 static_cast<unsigned char>(length >> 24),
                 static_cast<unsigned char>(length >> 16),
                 static_cast<unsigned char>(length >> 8),
                 static_cast<unsigned char>(length)};
  file.insert(file.end(), track.begin(), track.end());
  file.insert(file.end(), events.begin(), events.end());
  return file;
}

TEST(MidiReaderTest, FilesAndWhatTheyGive) {
  static const struct {
    const char* what;
    // Times before events are in ticks: 0x60 is 96, a quarter at the default division, and 0x30 an
    // eighth. In the frames case 0x83 0x74 is 3 * 128 + 116 = 500 ticks; at 25 * 40 = 1,000 ticks
    // a second that is half a second, a quarter at 120 a minute. The track that breaks off still
    // counts the 0x60 before its unfinished event, which gives its note a full quarter.
    Bytes file;
    int read;
    // Null where a tone is read: success leaves no reason behind.
    const char* reason;
    // No file here sets a tempo, so 80 70 comes from MIDI's default of 120 a minute. Key 60 needs
    // the scale record 40 04, but key 72 is in the octave a tone starts in and needs none.
    const char* instructions;
  } kCases[] = {
      {"one quarter C of octave 4, with running status",
       MidiFile({0x00, 0x90, 60, 100,  // note on
                 0x60, 60, 0,          // a quarter later, off by running status
                 0x00, 0xFF, 0x2F, 0x00}),
       1, nullptr, "80 70; 40 04; 20 10 40 00"},
      {"a track that breaks off inside a note keeps what came before",
       MidiFile({0x00, 0x90, 60, 100, 0x60, 0x80, 60}), 1, nullptr,
       "80 70; 40 04; 20 10 40 00"},
      {"a quantity longer than four bytes ends the track",
       MidiFile(
           {0x00, 0x90, 60, 100, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0}),
       0, kReasonNoMidiNotes, ""},
      {"running status with nothing before it ends the track",
       MidiFile({0x00, 60, 100}), 0, kReasonNoMidiNotes, ""},
      {"system messages and sysex are passed over",
       MidiFile({0x00, 0xF0, 0x02, 0x7E, 0xF7,      // sysex
                 0x00, 0xFF, 0x01, 0x02, 'h', 'i',  // text
                 0x00, 0x90, 72, 100, 0x30, 0x80, 72, 0}),
       1, nullptr, "80 70; 20 10 60 00"},
      {"a note never turned off ends with its track",
       MidiFile({0x00, 0x90, 72, 100, 0x60, 0xFF, 0x2F, 0x00}), 1, nullptr,
       "80 70; 20 10 40 00"},
      {"frames a second for time: 25 of 40 ticks, at 120 a minute",
       MidiFile({0x00, 0x90, 72, 100, 0x83, 0x74, 0x80, 72, 0}, 0xE700 | 40), 1,
       nullptr, "80 70; 20 10 40 00"},
      {"no notes", MidiFile({0x00, 0xFF, 0x2F, 0x00}), 0, kReasonNoMidiNotes,
       ""},
      {"a header alone",
       Bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 0, 96}), 0,
       kReasonNoMidiNotes, ""},
      {"a header cut short", Bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}), 0,
       kReasonNotMidi, ""},
      {"no header", Bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0}), 0, kReasonNotMidi,
       ""},
      {"nothing", Bytes(), 0, kReasonEmpty, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new control and tone for each case, so no reason or note carries over from the one before.
    ReasonControl control;
    Tone tone;
    EXPECT_EQ(c.read,
              ReadMidiTone(c.file.data(), c.file.size(), MidiReadSettings(),
                           "name", &tone, &control));
    EXPECT_STREQ(c.reason, control.reason());
    EXPECT_EQ(c.instructions, DescribeInstructions(tone));
  }
}

TEST(MidiReaderTest, FileNameWithoutItsExtensionIsTheFallbackName) {
  TestPlatform platform;
  TempDir dir;
  const std::string path = dir.Path("My Tune.mid");
  // The track has no name event, which leaves the file name as the only source of a name.
  WriteFile(path, MidiFile({0x00, 0x90, 72, 100, 0x60, 0x80, 72, 0}));
  Tone tone;
  ASSERT_EQ(1, LoadMidiFile(platform, path.c_str(), MidiReadSettings(), &tone,
                            nullptr));
  EXPECT_STREQ("My Tune", tone.name());
  // The first call passes a null control, which is allowed; a control is needed only to learn the
  // reason.
  ReasonControl control;
  EXPECT_EQ(0, LoadMidiFile(platform, dir.Path("missing.mid").c_str(),
                            MidiReadSettings(), &tone, &control));
  EXPECT_STREQ(kReasonNotOpened, control.reason());
}

// A file past the limit is not read at all, and says so with the limit.
TEST(MidiReaderTest, FilesPastTheLimitAreTooLargeToRead) {
  TestPlatform platform;
  TempDir dir;
  const std::string path = dir.Path("long.mid");
  WriteFile(path, MidiFile({0x00, 0x90, 72, 100, 0x60, 0x80, 72, 0}));
  // Growing the file adds zeros after the track chunk. They do not disturb the reading, so a file
  // of exactly the limit still gives its tone.
  std::filesystem::resize_file(path, kMaxMidiFileBytes);
  Tone tone;
  EXPECT_EQ(1, LoadMidiFile(platform, path.c_str(), MidiReadSettings(), &tone,
                            nullptr));
  // One byte more is enough to be refused.
  std::filesystem::resize_file(path, kMaxMidiFileBytes + 1);
  ReasonControl control;
  EXPECT_EQ(0, LoadMidiFile(platform, path.c_str(), MidiReadSettings(), &tone,
                            &control));
  EXPECT_STREQ("too large to read (more than 16,777,216 bytes)",
               control.reason());
}

}  // namespace
}  // namespace brassfinch
