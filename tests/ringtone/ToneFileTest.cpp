#include <gtest/gtest.h>

#include <string>

#include "ringtone/Tone.h"
#include "tests/ringtone/ToneTestSupport.h"

namespace brassfinch {
namespace {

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
