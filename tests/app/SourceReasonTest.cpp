// What every loader says, in words, about a source that gave nothing or
// gave only part of itself.

#include <gtest/gtest.h>

#include <string>

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/LogoCanvas.h"
#include "ringtone/Tone.h"
#include "tests/ringtone/ToneTestSupport.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

// Parentheses ask for `count` copies of `byte`; braces would be read as a list of two elements.
Bytes Repeat(size_t count, unsigned char byte) {
  return Bytes(count, byte);
}

// `head` is taken by value, so the heads that several cases share, such as `vkt_head`, are not
// changed when rows are added to a copy.
Bytes Join(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// A literal passed here becomes a std::string first and so ends at its first zero byte. Cases that
// need zero bytes, such as the PNG heads, are written with HexBytes or as a braced list instead.
Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// A ".nol" head: signature, version, reserved, network codes, width and
// height fields, then pixel characters up to `size` bytes in all.
Bytes Nol(unsigned char version,
          unsigned char width,
          unsigned char height,
          size_t size) {
  // The head is 20 bytes, with the version at offset 4, the width at 10 and the height at 12. The
  // pixels take one character each, so a whole 72 x 14 file needs 20 + 72 * 14 = 1,028 bytes, and
  // the case of 1,024 is four pixels short.
  Bytes bytes = {'N',   'O', 'L',    0, version, 0, 0, 0, 0, 0,
                 width, 0,   height, 0, 0,       0, 0, 0, 0, 0};
  // `size` counts the head too: below 20 it would cut the head itself, and above 20 it adds the
  // character '1', not the byte 1.
  bytes.resize(size, '1');
  return bytes;
}

// A startup container: 4 bytes not looked at, the body length, the body.
Bytes Nsl(const Bytes& body) {
  // The length is written high byte first and always matches the body: a 510-byte body gives 0x01,
  // 0xFE. The case whose body is cut claims 40 bytes and holds 2, so it is spelled out by hand.
  // Two bytes hold lengths up to 65,535.
  Bytes bytes = {0,
                 0,
                 0,
                 0,
                 static_cast<unsigned char>(body.size() >> 8),
                 static_cast<unsigned char>(body.size())};
  return Join(bytes, body);
}

// One chunk: id, big-endian data length, data.
Bytes Chunk(const char* id, const Bytes& data) {
  // Exactly four characters are copied, so `id` must have at least four, and the zero that ends
  // the literal stays out. With 504 bytes of data the length bytes are 0x01, 0xF8 and the chunk is
  // 510 bytes long.
  Bytes bytes(id, id + 4);
  bytes.push_back(static_cast<unsigned char>(data.size() >> 8));
  bytes.push_back(static_cast<unsigned char>(data.size()));
  return Join(bytes, data);
}

// The words for a source whose rows or tune run past what is ever read.
constexpr char kLogoTooLarge[] = "too large to read (more than 1,028 bytes)";
// These two texts are spelled out in full, and are compared character by character, so a change to
// the wording or to the limit named in it fails the cases that expect them.
constexpr char kToneTooLarge[] = "too large to read (more than 1,024 bytes)";

// One row of a table: the file to write, what the loader returns and the words it leaves. Result
// and words are separate because neither follows from the other: an empty tone file returns 1 and
// still has a reason, while a song broken after a note returns 0 with only a note.
struct SourceCase {
  const char* label;
  const char* name;
  Bytes bytes;  // not written for kNoFile
  int result;
  const char* reason;  // null: none
  const char* note;    // null: none
};

// Null in the table is an expectation too: the loader must then have left no words, so an unwanted
// reason or note fails as surely as a wrong one. The words after << are read only when the check
// fails, which is when the pointer is not null.
void ExpectWords(const SourceCase& c, const JobControl& control) {
  if (c.reason)
    EXPECT_STREQ(c.reason, control.reason());
  else
    EXPECT_EQ(nullptr, control.reason()) << control.reason();
  if (c.note)
    EXPECT_STREQ(c.note, control.note());
  else
    EXPECT_EQ(nullptr, control.note()) << control.note();
}

// Gives back the path whether or not a file was written, so a missing source goes through the same
// loader call as the others.
std::string WriteSource(const TempDir& dir, const SourceCase& c) {
  const std::string path = dir.Path(c.name);
  // The marker is known by its content, a single 0xEE, so no case can ask for a file holding just
  // that byte. An empty `bytes` passes on its size before `bytes[0]` is read, and is written as an
  // empty file, which keeps "empty" apart from "missing".
  if (c.bytes.size() != 1 || c.bytes[0] != 0xEE)
    WriteFile(path, c.bytes);
  return path;
}

// A marker for "no file at all".
const Bytes kMissing = {0xEE};

TEST(SourceReasonTest, LogoLoadersSayWhyTheyGaveNothing) {
  // Ten bytes, the last three being width 72, height 14 and 1. A row of 72 pixels takes 9 bytes,
  // so 14 * 9 = 126 bytes of rows make the file whole and 13 * 9 = 117 leave it one row short.
  const Bytes vkt_head = {'V', 'K', 'T', ' ', 1, 0, 0, 72, 14, 1};
  // The leading info byte has its high bit clear, which ends the info; the case of 0x80, 0x81
  // never gets there. The rows are counted as for `vkt_head`, so a whole file is 4 + 126 = 130
  // bytes.
  const Bytes otb_head = {0x00, 72, 14, 1};
  // The oversized cases come in pairs. An 80 x 20 ".nol" needs 20 + 1,600 = 1,620 bytes: with all
  // of them present it is too large to read, but with only 1,000 the file itself ends early and is
  // called cut short. Sizes just over the limits, 161 wide or 81 tall, are refused for their size
  // instead.
  const SourceCase kCases[] = {
      {"vkt missing", "a.vkt", kMissing, 0, kReasonNotOpened, nullptr},
      {"jpeg cut short", "a.jpg", Text("\xFF\xD8\xFF\xE0"), 0, kReasonCutShort,
       nullptr},
      {"jpeg of another kind", "a.jpeg", Text("GIF89a, not a JPEG"), 0,
       "not a JPEG picture", nullptr},
      {"vkt empty", "a.vkt", {}, 0, kReasonEmpty, nullptr},
      {"vkt magic cut", "a.vkt", Text("VK"), 0, kReasonCutShort, nullptr},
      {"vkt another format", "a.vkt", Text("GIF89a, not ours"), 0,
       kReasonHoldsGif, nullptr},
      {"vkt unknown bytes",
       "a.vkt",
       {0x01, 0x02, 0x03, 0x04, 0x05},
       0,
       kReasonNotNative,
       nullptr},
      {"vkt version 2",
       "a.vkt",
       {'V', 'K', 'T', ' ', 2, 0, 0, 8, 1, 1, 0},
       0,
       kReasonNotNative,
       nullptr},
      {"vkt kind 4",
       "a.vkt",
       {'V', 'K', 'T', ' ', 1, 4, 0, 8, 1, 1, 0},
       0,
       kReasonNotNative,
       nullptr},
      {"vkt header cut",
       "a.vkt",
       {'V', 'K', 'T', ' ', 1, 0, 0, 72},
       0,
       kReasonCutShort,
       nullptr},
      {"vkt extension never ends",
       "a.vkt",
       {'V', 'K', 'T', ' ', 1, 0, 0x80, 0x81, 0x82},
       0,
       kReasonCutShort,
       nullptr},
      {"vkt too wide",
       "a.vkt",
       {'V', 'K', 'T', ' ', 1, 0, 0, 161, 1, 1},
       0,
       kReasonTooLarge,
       nullptr},
      {"vkt too tall",
       "a.vkt",
       {'V', 'K', 'T', ' ', 1, 0, 0, 8, 81, 1},
       0,
       kReasonTooLarge,
       nullptr},
      {"vkt rows cut", "a.vkt", Join(vkt_head, Repeat(13 * 9, 0xAA)), 0,
       kReasonCutShort, nullptr},
      {"vkt whole", "a.vkt", Join(vkt_head, Repeat(14 * 9, 0xAA)), 1, nullptr,
       nullptr},
      // A whole 160 x 80 file holds 1,610 bytes, more than is ever read.
      {"vkt 160 x 80 whole", "a.vkt",
       Join({'V', 'K', 'T', ' ', 1, 0, 0, 160, 80, 1}, Repeat(1600, 0xAA)), 0,
       kLogoTooLarge, nullptr},
      {"vkt 160 x 80 cut within the head", "a.vkt",
       Join({'V', 'K', 'T', ' ', 1, 0, 0, 160, 80, 1}, Repeat(900, 0xAA)), 0,
       kReasonCutShort, nullptr},

      {"nol missing", "a.nol", kMissing, 0, kReasonNotOpened, nullptr},
      {"nol empty", "a.ngg", {}, 0, kReasonEmpty, nullptr},
      {"nol short prose", "a.nol", Text("hello"), 0, kReasonNotPixelText,
       nullptr},
      {"nol short but ours", "a.nol", Nol(1, 72, 14, 500), 0, kReasonCutShort,
       nullptr},
      {"nol version 2", "a.nol", Nol(2, 72, 14, 1028), 0, kReasonNotPixelText,
       nullptr},
      {"nol long prose", "a.nol", Repeat(1028, 'x'), 0, kReasonNotPixelText,
       nullptr},
      {"nol too wide", "a.nol", Nol(1, 200, 1, 1028), 0, kReasonTooLarge,
       nullptr},
      {"nol pixels cut", "a.nol", Nol(1, 72, 14, 1024), 0, kReasonCutShort,
       nullptr},
      {"nol whole", "a.nol", Nol(1, 72, 14, 1028), 1, nullptr, nullptr},
      {"nol pixels past the head", "a.nol", Nol(1, 80, 20, 1620), 0,
       kLogoTooLarge, nullptr},
      {"nol pixels cut within the head", "a.nol", Nol(1, 80, 20, 1000), 0,
       kReasonCutShort, nullptr},

      {"nsl missing", "a.nsl", kMissing, 0, kReasonNotOpened, nullptr},
      {"nsl empty", "a.nsl", {}, 0, kReasonEmpty, nullptr},
      {"nsl header cut", "a.nsl", {0, 0, 0}, 0, kReasonCutShort, nullptr},
      {"nsl body cut",
       "a.nsl",
       {0, 0, 0, 0, 0, 40, 1, 2},
       0,
       kReasonCutShort,
       nullptr},
      // A container without a picture opens, yet gives nothing.
      {"nsl without a picture", "a.nsl", Nsl(Chunk("NSLX", Repeat(504, 1))), 0,
       kReasonNoStartupPicture, nullptr},
      {"nsl with a picture", "a.nsl", Nsl(Chunk("NSLD", Repeat(504, 1))), 1,
       nullptr, nullptr},

      {"otb missing", "a.otb", kMissing, 0, kReasonNotOpened, nullptr},
      {"otb empty", "a.otb", {}, 0, kReasonEmpty, nullptr},
      {"otb info never ends",
       "a.otb",
       {0x80, 0x81},
       0,
       kReasonCutShort,
       nullptr},
      {"otb sizes cut", "a.otb", {0x00, 72}, 0, kReasonCutShort, nullptr},
      {"otb too wide",
       "a.otb",
       {0x00, 161, 1, 1, 0},
       0,
       kReasonTooLarge,
       nullptr},
      {"otb rows cut", "a.otb", Join(otb_head, Repeat(10, 0xFF)), 0,
       kReasonCutShort, nullptr},
      {"otb taller than 48", "a.otb",
       Join({0x00, 72, 60, 1}, Repeat(60 * 9, 0xFF)), 1, nullptr,
       kNoteOtbRowsCut},
      {"otb whole", "a.otb", Join(otb_head, Repeat(14 * 9, 0xFF)), 1, nullptr,
       nullptr},
      {"otb info past the head", "a.otb",
       Join(Repeat(1100, 0x80), Join(otb_head, Repeat(14 * 9, 0xFF))), 0,
       kLogoTooLarge, nullptr},
      // With no signature of its own, the format is held to what it fixes.
      {"otb depth 2", "a.otb", Join({0x00, 72, 14, 2}, Repeat(14 * 9, 0xFF)), 0,
       kReasonNotOtb, nullptr},
      {"otb width 0", "a.otb", Join({0x00, 0, 14, 1}, Repeat(14, 0xFF)), 0,
       kReasonNoPixels, nullptr},
      {"otb height 0", "a.otb", {0x00, 72, 0, 1}, 0, kReasonNoPixels, nullptr},
      {"otb holding notes", "notes.otb",
       Text("Meeting notes\nBring: slides, coffee\n"), 0, kReasonHoldsText,
       nullptr},
      {"otb holding a PNG", "photo.otb",
       HexBytes("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52"), 0,
       kReasonHoldsPng, nullptr},
      {"nsl holding a PDF", "a.nsl", Text("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"), 0,
       kReasonHoldsPdf, nullptr},
  };
  TempDir dir;
  TestPlatform platform;
  for (const SourceCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const std::string path = WriteSource(dir, c);
    // A new canvas and control for each row, so no pixels or words from the row before can satisfy
    // this one.
    LogoCanvas canvas;
    JobControl control;
    EXPECT_EQ(c.result, canvas.LoadLogoFile(platform, path.c_str(), 0,
                                            OutputChoice::Auto, &control));
    ExpectWords(c, control);
    // Rows reuse names such as a.vkt, and a "missing" row holds only while no earlier file is left
    // under its name. The checks above do not end the test when they fail, so this is reached for
    // failed rows too; for a missing file it simply does nothing.
    std::remove(path.c_str());
  }
}

// The returned value alone does not tell whether there is a tune: prose with a colon returns 1 and
// prose without one returns 0, yet both give the same reason. That is why each row checks the
// words as well.
TEST(SourceReasonTest, ToneLoadingSaysWhyItGaveNothing) {
  constexpr char kTune[] = "Tune:d=8,o=5,b=100:c,e";
  std::string long_tune = "Long:d=8,o=5,b=100:c";
  // Starts at 20 characters and grows by two, so it stops at exactly 1,138, past the 1,024 bytes
  // read. The cut falls among the notes, so the tune still loads, with a note that it was cut.
  while (long_tune.size() < 1138)
    long_tune += ",e";
  // A song of two patterns whose second pattern header is not 000: the
  // volume change of the first stays.
  const Bytes broken = BitBytes(
      "00000010 0011101 001 0000 00000010 000 00 0000 00000001 101 0111 "
      "111 00 0000 00000001 101 0111 00000000 00000001");
  // The same with a note before the fault.
  const Bytes broken_after_note = BitBytes(
      "00000010 0011101 001 0000 00000010 000 00 0000 00000001 001 1010 010 "
      "00 111 00 0000 00000001 101 0111 00000000 00000001");
  // Three bytes in all: where the broken songs have 0011101 001 after their first eight bits, this
  // stream has only zeros.
  const Bytes no_song = BitBytes("00000010 0000000 0 00000001");
  // The UTF-8 byte order mark. In front of a short tune it must change nothing: same result, no
  // words.
  const Bytes utf8_mark = {0xEF, 0xBB, 0xBF};
  std::string longer_tune = long_tune;
  // Goes on from 1,138 to exactly 5,000 characters, 5,003 bytes once the mark is in front, to run
  // past what is read of a marked text.
  while (longer_tune.size() < 5000)
    longer_tune += ",e";
  // Length decides between two answers for the same kind of content: 18 bytes of prose hold no
  // tune, while 3,000 bytes of 'x' are too large to read. Likewise 1,100 spaces before `kTune`
  // push it out of the bytes read, so the loader may not claim that the file has no tune.
  const SourceCase kCases[] = {
      {"missing", "a.txt", kMissing, 0, kReasonNotOpened, nullptr},
      {"empty", "a.txt", {}, 1, kReasonEmpty, nullptr},
      {"prose", "notes.txt", Text("Buy milk and eggs\n"), 0, kReasonNoTune,
       nullptr},
      {"prose with a colon", "notes.txt", Text("To do: milk, eggs\n"), 1,
       kReasonNoTune, nullptr},
      {"tune", "a.rtx", Text(kTune), 1, nullptr, nullptr},
      {"tune past 1,024 bytes", "a.txt", Text(long_tune), 1, nullptr,
       kNoteTextCut},
      {"marked tune", "a.txt", Join(utf8_mark, Text(kTune)), 1, nullptr,
       nullptr},
      // Past the bytes read for a marked text, it is cut in any coding.
      {"marked tune past the bytes read", "a.txt",
       Join(utf8_mark, Text(longer_tune)), 1, nullptr, kNoteTextCut},
      {"raw without a song", "a.rtx", no_song, 1, kReasonNoSong, nullptr},
      // A song broken before its first note has nothing to play.
      {"raw song broken before a note", "a.rtx", broken, 0, kReasonNoNotes,
       nullptr},
      {"raw song broken after a note", "a.rtx", broken_after_note, 0, nullptr,
       kNoteSongBroken},
      {"header without notes", "a.txt", Text("Tune:d=4,o=5,b=100:"), 1,
       kReasonNoNotes, nullptr},
      {"a PNG named as a tune", "a.txt",
       HexBytes("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52"), 0,
       kReasonHoldsPng, nullptr},
      {"a ZIP named as a tune", "a.txt", Text("PK\x03\x04 c,d,e"), 0,
       kReasonHoldsZip, nullptr},
      // Past the bytes read, a start without a note may be all that was
      // seen of a tune.
      {"prose past 1,024 bytes", "notes.txt", Repeat(3000, 'x'), 0,
       kToneTooLarge, nullptr},
      {"tune after 1,024 bytes", "a.txt", Join(Repeat(1100, ' '), Text(kTune)),
       0, kToneTooLarge, nullptr},
      {"marked tune after the bytes read", "a.txt",
       Join(utf8_mark, Join(Repeat(5000, ' '), Text(kTune))), 0, kToneTooLarge,
       nullptr},
      {"raw without a song past 1,024 bytes", "a.rtx",
       Join(no_song, Repeat(1100, 0)), 0, kToneTooLarge, nullptr},
      {"raw stream past 1,024 bytes", "a.rtx",
       Join(HexBytes("02 4A 3A 51 51 D5 B9 94 04 00 02 69 00 00 01"),
            Repeat(1100, 0)),
       1, nullptr, kNoteStreamCut},
  };
  TempDir dir;
  TestPlatform platform;
  for (const SourceCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const std::string path = WriteSource(dir, c);
    Tone tone;
    JobControl control;
    EXPECT_EQ(c.result, tone.LoadToneFile(platform, path.c_str(), &control));
    ExpectWords(c, control);
    // Most rows are called a.txt or a.rtx, so each file goes before the next row is written.
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace brassfinch
