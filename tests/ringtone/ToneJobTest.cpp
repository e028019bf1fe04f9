/*
 * Converts dropped ringtone files from end to end and judges the result by what is left in a
 * temporary folder. The tests write a source there, pass its path to the window's drop handling,
 * then read the output or list the folder. Outputs are compared with a fixed stream, or decoded
 * into a Tone and encoded again, so a written file has to agree with itself. The platform object
 * is shared with the window, which lets a test force a failed open or a short path limit before
 * the drop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/ConvertJob.h"
#include "ringtone/Tone.h"
#include "ringtone/ToneJob.h"
#include "tests/ringtone/ToneTestSupport.h"

namespace brassfinch {
namespace {

// The text "Tune:o=5:a" as a raw stream. Raw.Txt below holds these same 15 bytes, so a raw source
// has to come out unchanged.
constexpr char kTuneStream[] = "02 4A 3A 51 51 D5 B9 94 04 00 02 69 00 00 01";

class ToneJobTest : public testing::Test {
 protected:
  // Drops `name`, holding `content`, on the window.
  void Drop(const std::string& name, const Bytes& content) {
    WriteFile(dir_.Path(name), content);
    // Nothing is returned here, so the tests look at the folder instead. They do so straight after
    // this call, which means the conversion must be finished when it returns.
    DispatchDroppedFile(window_, dir_.Path(name).c_str());
  }
  void Drop(const std::string& name, const std::string& content) {
    Drop(name, Bytes(content.begin(), content.end()));
  }
  std::string Output(const std::string& name) {
    return ToHex(ReadFile(dir_.Path(name)));
  }

  TempDir dir_;
  TestPlatform platform_;
  // Declared after platform_ because it is built from it; members are initialised in the order
  // they are declared.
  FakeWindow window_{platform_};
};

// Extensions match in any letter case, and only the last one is replaced: my.tune.rtx gives
// my.tune.dat. The raw content needs its explicit length of 15, since its tenth byte is 0 and
// would end a plain C string there.
TEST_F(ToneJobTest, ConvertsTextAndRawSources) {
  static const struct {
    const char* source;
    std::string content;
    const char* output;
  } kCases[] = {
      {"tune.txt", "Tune:o=5:a", "tune.dat"},
      {"song.RTX", "Tune:o=5:a", "song.dat"},
      {"Raw.Txt",
       std::string("\x02\x4A\x3A\x51\x51\xD5\xB9\x94\x04\x00\x02"
                   "\x69\x00\x00\x01",
                   15),
       "Raw.dat"},
      {"my.tune.rtx", "Tune:o=5:a", "my.tune.dat"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    Drop(c.source, c.content);
    EXPECT_EQ(kTuneStream, Output(c.output));
  }
  // Converts a source whose output already exists. The list below then shows that the second run
  // left no extra file.
  EXPECT_EQ(1, ConvertToneFile(platform_, dir_.Path("tune.txt").c_str()));
  EXPECT_EQ((std::vector<std::string>{"Raw.Txt", "Raw.dat", "my.tune.dat",
                                      "my.tune.rtx", "song.RTX", "song.dat",
                                      "tune.dat", "tune.txt"}),
            dir_.Entries());
}

TEST_F(ToneJobTest, SourcesWithoutNotesWriteNothing) {
  static const struct {
    const char* source;
    std::string content;
  } kCases[] = {
      {"empty.txt", ""},
      {"nocolon.txt", "NoColonHere"},
      {"nonotes.rtx", "Tune:d=4,o=6"},  // tempo 63: not even a tempo change
      {"header.rtx", "Tune:d=4,o=5,b=100:"},  // a tempo change, no note
      {"rejected.txt", "x::q,\tc,8 c"},
      {"stop.rtx", std::string("\x02\x00\x3A", 3)},
      // Three volume changes, then the identifier 111: no note before it.
      {"volumes.rtx",
       [] {
         // The count 00000100 promises four instructions: three volume changes of seven bits, then
         // the unknown identifier 111 as the fourth.
         const Bytes bytes = BitBytes(
             "00000010 0011101 001 0000 00000001 000 00 0000 00000100 "
             "101 0001 101 0010 101 0011 111");
         return std::string(bytes.begin(), bytes.end());
       }()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    Drop(c.source, c.content);
    std::string output = dir_.Path(c.source);
    // Swaps the last four characters, which works because the sources in this table end in a dot
    // and three letters.
    output.replace(output.size() - 4, 4, ".dat");
    EXPECT_FALSE(FileExists(output));
  }
}

TEST_F(ToneJobTest, UnopenableSourceWritesNothing) {
  WriteFile(dir_.Path("held.txt"), std::string("Tune:o=5:a"));
  // The file does exist, so the failure comes from the platform alone. Set before the drop, as the
  // open happens during it.
  platform_.fail_open = true;
  DispatchDroppedFile(window_, dir_.Path("held.txt").c_str());
  // The loader's open, then the one that asks the system why it failed.
  ASSERT_EQ(
      (std::vector<std::string>{dir_.Path("held.txt"), dir_.Path("held.txt")}),
      platform_.opened);
  EXPECT_EQ(std::vector<std::string>{"held.txt"}, dir_.Entries());
}

// The count 00000101 announces five instructions, but only four can be read. The output must hold
// those four and state a count that fits them, which decoding and encoding it again confirms.
TEST_F(ToneJobTest, BrokenSongKeepsWhatCameBeforeTheFault) {
  // Three notes and a volume change, then the identifier 111.
  Drop("broken.rtx", BitBytes("00000010 0011101 001 0000 00000001"
                              "000 00 0000 00000101"
                              "001 1010 010 00 001 1011 010 00 "
                              "001 1100 010 00 101 0011 111"));
  Tone tone;
  Bytes stream = ReadFile(dir_.Path("broken.dat"));
  ASSERT_EQ(1, tone.DecodeRawTone(stream.data(), stream.size()));
  EXPECT_EQ(3, tone.note_count());
  EXPECT_EQ(4, tone.instruction_count());
  EXPECT_EQ(stream, Encode(tone));
}

TEST_F(ToneJobTest, ReplacesAnExistingFile) {
  WriteFile(dir_.Path("tune.dat"), std::string("old contents"));
  Drop("tune.txt", std::string("Tune:o=5:a"));
  EXPECT_EQ(kTuneStream, Output("tune.dat"));

  // A source in which no instruction is found replaces nothing.
  Drop("tune.txt", std::string("no tune here"));
  // The good output of the first drop survives a failed second one, so the old file must not be
  // emptied or removed before there is something to write.
  EXPECT_EQ(kTuneStream, Output("tune.dat"));
  EXPECT_EQ((std::vector<std::string>{"tune.dat", "tune.txt"}), dir_.Entries());
}

TEST_F(ToneJobTest, LeavesAReadOnlyFileAlone) {
  WriteFile(dir_.Path("tune.dat"), std::string("keep"));
  MakeReadOnly(dir_.Path("tune.dat"));
  Drop("tune.txt", std::string("Tune:o=5:a"));
  EXPECT_EQ(ToHex(Bytes{'k', 'e', 'e', 'p'}), Output("tune.dat"));
  // The result is 1 although the read-only file keeps its contents, so 1 does not tell a caller
  // that an output was written.
  EXPECT_EQ(1, ConvertToneFile(platform_, dir_.Path("tune.txt").c_str()));
  EXPECT_EQ((std::vector<std::string>{"tune.dat", "tune.txt"}), dir_.Entries());
}

TEST_F(ToneJobTest, DotInAFolderNameIsNoExtension) {
  std::filesystem::create_directory(dir_.root() / "tunes.old");
  Drop("tunes.old/ring.one.rtx", std::string("Tune:o=5:a"));
  // Only the text after the last dot of the file name changes; the dots in "tunes.old" and
  // "ring.one" stay.
  EXPECT_EQ(kTuneStream, Output("tunes.old/ring.one.dat"));
  EXPECT_EQ(std::vector<std::string>{"tunes.old"}, dir_.Entries());
}

TEST_F(ToneJobTest, WritesNothingWhenTheOutputPathIsTooLong) {
  const std::string source = dir_.Path("tune.txt");
  platform_.path_style = std::make_unique<PathStyle>(platform_.Paths());
  // tune.dat is exactly as long as tune.txt, so a limit one below the source's length is too short
  // for the output path.
  platform_.path_style->max_length = source.size() - 1;
  Drop("tune.txt", std::string("Tune:o=5:a"));
  EXPECT_EQ(std::vector<std::string>{"tune.txt"}, dir_.Entries());
}

TEST_F(ToneJobTest, AnySourceGivesACompleteStreamOrNothing) {
  // The fixed seed makes a failing round repeat with the same bytes on the next run.
  std::mt19937 random(5);
  Tone base;
  // Mixes tempo, sharps, an octave change, a dotted note, a pause, style and volume, so that
  // damage can hit many kinds of instruction.
  base.ParseToneText("Base:b=140,d=8:c,d#,e6.,32p,s=s,v=3,b5:");
  const Bytes valid = Encode(base);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    Bytes content;
    switch (round % 3) {
      case 0:  // random bytes, text or raw by chance
        content.resize(random() % 1200);
        for (auto& b : content)
          b = static_cast<unsigned char>(random());
        break;
      case 1:  // a sound command with a random song
        content.resize(3 + random() % 1200);
        for (auto& b : content)
          b = static_cast<unsigned char>(random());
        content[0] = static_cast<unsigned char>(random() % 11);
        content[1] = 0x3A;  // sound, then the basic song type 001
        // The type 001 straddles two bytes: its first 0 is the last bit of 0x3A, and the 01 is the
        // top of this byte. The low six bits stay random.
        content[2] = static_cast<unsigned char>(0x40 | (content[2] & 0x3F));
        break;
      default:  // a real stream, damaged
        content = valid;
        // Changes up to three bytes but never the first. The cut that follows keeps anything from
        // no bytes to the whole stream.
        for (int flips = 1 + random() % 3; flips > 0; --flips)
          content[1 + random() % (content.size() - 1)] ^=
              static_cast<unsigned char>(random());
        content.resize(random() % (content.size() + 1));
        break;
    }
    // Without this, the output of an earlier round could be taken for the output of this one.
    std::filesystem::remove(dir_.Path("any.dat"));
    Drop("any.rtx", content);
    if (!FileExists(dir_.Path("any.dat")))
      continue;
    Bytes stream = ReadFile(dir_.Path("any.dat"));
    // Must stop the test on failure, because the slices below need at least three bytes at the
    // front and two at the end.
    ASSERT_GE(stream.size(), 9u);
    EXPECT_EQ("02 4A 3A", ToHex(Bytes(stream.begin(), stream.begin() + 3)));
    EXPECT_EQ("00 01", ToHex(Bytes(stream.end() - 2, stream.end())));
    Tone tone;
    ASSERT_EQ(1, tone.DecodeRawTone(stream.data(), stream.size()));
    EXPECT_EQ(stream, Encode(tone));
  }
  std::filesystem::remove(dir_.Path("any.dat"));
  EXPECT_EQ((std::vector<std::string>{"any.rtx"}), dir_.Entries());
}

}  // namespace
}  // namespace brassfinch
