#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ringtone/Tone.h"
#include "tests/ringtone/ToneTestSupport.h"

namespace brassfinch {
namespace {

// A text as an editor saves it: with the UTF-8 byte-order mark, or in UTF-16
// after its mark.
Bytes MarkedUtf8(std::u8string_view text) {
  Bytes bytes = HexBytes("EF BB BF");
  for (char8_t c : text)
    bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

Bytes MarkedUtf16(std::u16string_view text, bool big_endian) {
  Bytes bytes;
  for (char16_t unit : u"\uFEFF" + std::u16string(text)) {
    const unsigned char high = static_cast<unsigned char>(unit >> 8);
    const unsigned char low = static_cast<unsigned char>(unit & 0xFF);
    bytes.push_back(big_endian ? high : low);
    bytes.push_back(big_endian ? low : high);
  }
  return bytes;
}

// The stream a source file gives, in hex, and the tone's name.
std::string StreamOf(const Bytes& source, std::string* name) {
  TempDir dir;
  TestPlatform platform;
  const std::string path = dir.Path("tone.txt");
  WriteFile(path, source);
  Tone tone;
  tone.LoadToneFile(platform, path.c_str());
  *name = tone.name();
  unsigned char stream[Tone::kMaxStreamBytes];
  const int32_t length = tone.EncodeTone(stream, sizeof(stream));
  return ToHex(Bytes(stream, stream + length));
}

// Notepad and other editors save a tune in any of these; each gives the
// stream of the plain text. The long tune has its last token across the
// 1,024th character: a marked text counts characters after its mark, so it
// is cut where the plain text is.
TEST(LoadToneFileTest, SameTuneInEveryCodingGivesTheSameStream) {
  const std::string long_tune = "x:o=5:" + std::string(1017, ',') + "c4";
  static const struct {
    const char* what;
    std::string text;
    const char* name;
  } kTunes[] = {
      {"short", "Tune:d=8,o=5,b=100:c,e,g,2c6.,p,16a#4:,s=s,v=10\r\n", "Tune"},
      {"long", long_tune, "x"},
  };
  for (const auto& tune : kTunes) {
    SCOPED_TRACE(tune.what);
    const std::u8string utf8(tune.text.begin(), tune.text.end());
    const std::u16string utf16(tune.text.begin(), tune.text.end());
    std::string plain_name;
    const std::string plain =
        StreamOf(Bytes(tune.text.begin(), tune.text.end()), &plain_name);
    EXPECT_EQ(tune.name, plain_name);
    ASSERT_NE("", plain);
    const Bytes kSaved[] = {MarkedUtf8(utf8), MarkedUtf16(utf16, false),
                            MarkedUtf16(utf16, true)};
    for (const Bytes& saved : kSaved) {
      SCOPED_TRACE(ToHex(Bytes(saved.begin(), saved.begin() + 3)));
      std::string name;
      EXPECT_EQ(plain, StreamOf(saved, &name));
      EXPECT_EQ(tune.name, name);
    }
  }
}

// The name holds bytes: a character up to U+00FF is its Latin-1 byte, as in
// a text saved in that code page, and any other one is "?". Ten characters
// are kept, not ten bytes of UTF-8.
TEST(LoadToneFileTest, NonAsciiNameCharactersBecomeOneByteEach) {
  const Bytes latin1 = HexBytes(
      "43 61 66 E9 20 DC 6E EF 3F 3F 78"  // "Café Ünï??x"
      " 3A 64 3D 38 3A 63");              // ":d=8:c"
  std::string expected_name;
  const std::string expected = StreamOf(latin1, &expected_name);
  ASSERT_EQ("Caf\xE9 \xDCn\xEF??", expected_name);
  const std::u8string utf8 = u8"Caf\u00e9 \u00dcn\u00ef\u540d\U0001F3B5x:d=8:c";
  const std::u16string utf16 =
      u"Caf\u00e9 \u00dcn\u00ef\u540d\U0001F3B5x:d=8:c";
  // UTF-8 without a mark, as most editors save it, reads as with one.
  const Bytes marked = MarkedUtf8(utf8);
  const Bytes kSaved[] = {marked, MarkedUtf16(utf16, false),
                          MarkedUtf16(utf16, true),
                          Bytes(marked.begin() + 3, marked.end())};
  for (const Bytes& saved : kSaved) {
    SCOPED_TRACE(ToHex(Bytes(saved.begin(), saved.begin() + 3)));
    std::string name;
    EXPECT_EQ(expected, StreamOf(saved, &name));
    EXPECT_EQ(expected_name, name);
  }
}

// Without a mark, only text that is UTF-8 throughout is read as UTF-8; a
// Latin-1 byte that no UTF-8 sequence allows, and a sequence broken inside
// the text, keep every byte as it is. A character cut by the read limit
// does not make the text any less UTF-8.
TEST(LoadToneFileTest, UnmarkedTextIsUtf8OnlyWhenValid) {
  static const struct {
    const char* what;
    Bytes source;
    const char* name;
  } kCases[] = {
      {"UTF-8", HexBytes("43 61 66 C3 A9 3A 64 3D 38 3A 63"), "Caf\xE9"},
      {"Latin-1", HexBytes("43 61 66 E9 3A 64 3D 38 3A 63"), "Caf\xE9"},
      {"broken sequence", HexBytes("C3 A9 E2 82 3A 64 3D 38 3A 63"),
       "\xC3\xA9\xE2\x82"},
      {"U+FFFD itself", HexBytes("EF BF BD 78 3A 64 3D 38 3A 63"), "?x"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string name;
    EXPECT_NE("", StreamOf(c.source, &name));
    EXPECT_EQ(c.name, name);
  }
  // A text of 4,200 bytes, most of them "é": the read limit cuts the last
  // "é" it reaches in half, which is no fault.
  std::string long_text = "\xC3\xA9\xC3\xA9:d=8:c,";
  while (long_text.size() < 4200)
    long_text += "\xC3\xA9";
  std::string name;
  EXPECT_NE("", StreamOf(Bytes(long_text.begin(), long_text.end()), &name));
  EXPECT_EQ("\xE9\xE9", name);
}

TEST(LoadToneFileTest, FirstByteDecidesBetweenRawAndText) {
  // The byte 0 after the first one ends both a raw stream (command end) and
  // a text (without ":"), so only the result tells which was read.
  static const struct {
    unsigned char first;
    int result;
  } kCases[] = {{0x00, 1}, {0x02, 1}, {0x09, 1}, {0x0A, 1}, {0x0B, 0},
                {0x0D, 0}, {0x20, 0}, {0x80, 0}, {0xFF, 0}};
  TempDir dir;
  TestPlatform platform;
  for (const auto& c : kCases) {
    SCOPED_TRACE(int(c.first));
    const std::string path = dir.Path("tone.rtx");
    WriteFile(path, Bytes{c.first, 0x00});
    Tone tone;
    EXPECT_EQ(c.result, tone.LoadToneFile(platform, path.c_str()));
    EXPECT_STREQ("New tone", tone.name());
  }
}

TEST(LoadToneFileTest, ReadsTextAndRawFiles) {
  TempDir dir;
  TestPlatform platform;
  const std::string text = dir.Path("a.txt");
  WriteFile(text, std::string("Tune:d=8,o=5,b=100:c,e"));
  Tone from_text;
  EXPECT_EQ(1, from_text.LoadToneFile(platform, text.c_str()));
  EXPECT_STREQ("Tune", from_text.name());
  EXPECT_EQ("80 60; 20 10 60 00; 20 50 60 00", DescribeInstructions(from_text));

  const std::string raw = dir.Path("b.rtx");
  WriteFile(raw, HexBytes("02 4A 3A 51 51 D5 B9 94 04 00 02 69 00 00 01"));
  Tone from_raw;
  EXPECT_EQ(1, from_raw.LoadToneFile(platform, raw.c_str()));
  EXPECT_STREQ("Tune", from_raw.name());
  EXPECT_EQ("20 A0 40 00", DescribeInstructions(from_raw));
}

TEST(LoadToneFileTest, EmptyFileIsAnEmptyStream) {
  TempDir dir;
  TestPlatform platform;
  const std::string path = dir.Path("empty.txt");
  WriteFile(path, Bytes{});
  Tone tone;
  EXPECT_EQ(1, tone.LoadToneFile(platform, path.c_str()));
  EXPECT_STREQ("New tone", tone.name());
  EXPECT_EQ(0, tone.instruction_count());
}

TEST(LoadToneFileTest, OnlyTheFirst1024BytesCount) {
  // The note list's last token is "c4", with the "4" in byte 1,025.
  std::string text = "x:o=5:" + std::string(1017, ',') + "c4";
  ASSERT_EQ('c', text[1023]);
  TempDir dir;
  TestPlatform platform;
  const std::string path = dir.Path("long.txt");
  WriteFile(path, text);
  Tone tone;
  EXPECT_EQ(1, tone.LoadToneFile(platform, path.c_str()));
  EXPECT_EQ("20 10 40 00", DescribeInstructions(tone));  // "c", not "c4"

  Tone whole;
  whole.ParseToneText(text);
  EXPECT_EQ("40 04; 20 10 40 00", DescribeInstructions(whole));
}

TEST(LoadToneFileTest, UnreadableSourceLeavesTheToneAlone) {
  TempDir dir;
  TestPlatform platform;
  const std::string path = dir.Path("held.txt");
  WriteFile(path, std::string("Other:b=100:c"));
  platform.fail_open = true;
  Tone tone;
  tone.ParseToneText("Kept::c");
  EXPECT_EQ(0, tone.LoadToneFile(platform, path.c_str()));
  EXPECT_EQ(0, tone.LoadToneFile(platform, dir.Path("missing.txt").c_str()));
  platform.fail_open = false;
  EXPECT_EQ(0, tone.LoadToneFile(platform, dir.Path("missing.txt").c_str()));
  EXPECT_EQ(0, tone.LoadToneFile(platform, dir.root().string().c_str()));
  EXPECT_STREQ("Kept", tone.name());
  EXPECT_EQ("40 06; 20 10 40 00", DescribeInstructions(tone));
}

}  // namespace
}  // namespace brassfinch
