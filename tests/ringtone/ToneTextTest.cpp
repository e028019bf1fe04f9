/*
 * Checks the reading of ringtone text from the smallest piece up: one setting, one note token,
 * then whole texts of the form name:settings:notes. ParseSetting reports how much it consumed, so
 * a caller can step through the settings, while ParseNoteToken appends what it understood to the
 * tone. ParseToneText joins both and fills the tone's name, defaults and instructions. Notes
 * depend on state: a token without a length or octave takes the tone's default, and a scale
 * instruction goes in front of a note only when its octave differs from the current one.
 */
#include <gtest/gtest.h>

#include <string>

#include "ringtone/Tone.h"
#include "tests/ringtone/ToneTestSupport.h"

namespace brassfinch {
namespace {

TEST(ParseSettingTest, ReadsOneSetting) {
  static const struct {
    const char* text;
    // Leading white space and commas count as consumed, but the comma or colon after a value does
    // not: "o=5:" takes 3 and leaves the colon.
    size_t consumed;
    char key;
    // Either the number the digits form or the character code of a letter. A letter ends the
    // setting, so "s=staccato" stops after 3 characters.
    int32_t value;
  } kCases[] = {
      {"b=120", 5, 'b', 120},
      {"b= 1 2 0", 8, 'b', 120},
      {"b=12x", 5, 'b', 'x'},  // a letter replaces the digits
      {"b =120", 3, 'b', '='},
      {"d,", 1, 'd', 0},
      {"o=5:", 3, 'o', 5},
      {" , d=8", 6, 'd', 8},
      {"d8", 2, 'd', 8},
      {"d==8", 3, 'd', '='},
      {"s=staccato", 3, 's', 's'},
      {"\t\n\v\f\rd=1\t6,", 10, 'd', 16},
      {"b=4294967297", 12, 'b', 1},  // digits wrap at 32 bits
      {"b=2147483648", 12, 'b', INT32_MIN},
      {"b=\x80", 3, 'b', -128},  // high bytes are signed
      {"b=12\xFF"
       "9",
       5, 'b', -1},
      {" \t", 2, 0, 0},  // only white space: consumed, no key
      {"x", 1, 'x', 0},
      {":b=1", 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // Start values no case expects, so a key or value left unwritten shows. Even ":b=1", which
    // consumes nothing, must store zeros.
    char key = '?';
    int32_t value = -77;
    EXPECT_EQ(c.consumed, ParseSetting(c.text, &key, &value));
    EXPECT_EQ(c.key, key);
    EXPECT_EQ(c.value, value);
  }
}

TEST(ParseSettingTest, EmptyTextConsumesAndStoresNothing) {
  char key = '?';
  int32_t value = -77;
  EXPECT_EQ(0u, ParseSetting("", &key, &value));
  // A zero byte at the front makes the text empty although the view has four bytes, and the
  // outputs keep their start values.
  EXPECT_EQ(0u, ParseSetting(std::string_view("\0b=1", 4), &key, &value));
  EXPECT_EQ('?', key);
  EXPECT_EQ(-77, value);
  // The end of the view ends the text like a terminator.
  EXPECT_EQ(4u, ParseSetting(std::string_view("b=12345", 4), &key, &value));
  EXPECT_EQ(12, value);
}

// Each token stands first in the note list of a text without settings:
// default duration 4, default octave 6, current octave 5.
TEST(ParseNoteTokenTest, Tokens) {
  static const struct {
    const char* token;
    // For "8c#6." the octave differs from the current 5, so 40 06 comes first; then C sharp is 20,
    // an eighth 60 and the dot 40. "16g5:" stays in octave 5 and needs no scale instruction.
    const char* instructions;
  } kCases[] = {
      {"8c#6.", "40 06; 20 20 60 40"},
      {"4p", "40 06; 20 00 40 00"},
      {"c", "40 06; 20 10 40 00"},
      {"16g5:", "20 80 80 80"},
      {"32a#7.:", "40 07; 20 B0 A0 80"},
      {"c.6", "40 06; 20 10 40 40"},
      {"c6.", "40 06; 20 10 40 40"},
      {"c:", "40 06; 20 10 40 80"},
      {"c.:", "40 06; 20 10 40 80"},
      {"c.6.:", "40 06; 20 10 40 80"},
      {"h5", "20 C0 40 00"},
      {"B5", "20 C0 40 00"},
      {"3e", "40 06; 20 50 00 00"},
      {"255c", "40 06; 20 10 40 00"},
      {"256c", "40 06; 20 10 00 00"},
      {"264c", "40 06; 20 10 60 00"},  // 264 mod 256 is 8
      {"8c6xyz", "40 06; 20 10 60 00"},
      {"C#5", "20 20 40 00"},
      {"d#5", "20 40 40 00"},
      {"F5", "20 60 40 00"},
      {"A5", "20 A0 40 00"},
      {"e#5", "20 60 40 00"},
      {"b#5", "20 D0 40 00"},
      {"p#5", "20 10 40 00"},
      {"c4294967302", "40 06; 20 10 40 00"},  // octave digits wrap at 32 bits
      {" \r\n;c5", "20 10 40 00"},
      {"s=s", "60 80"},
      {"S=S", "60 80"},
      {"s=c", "60 40"},
      {"sc", "60 40"},
      {"s=continuous", "60 40"},
      {"s=67", "60 40"},  // 67 is the code of C
      {"s=n", "60 00"},
      {"s", "60 00"},
      {"8s=s", "60 80"},
      {"v=10", "A0 0A"},
      {"v=1 0", "A0 0A"},
      {"V=300", "A0 2C"},
      {"v", "A0 00"},
      {"b=120", "40 06; 20 C0 40 00"},
      {"x", ""},
      {"8", ""},
      {"#c", ""},
      {"\tc", ""},
      {"8 c", ""},
      {"", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.token);
    Tone tone;
    // The parse succeeds even when the token is unreadable; such a token just adds no instruction.
    // In the note list "b=120" is the note B, not a tempo.
    ASSERT_EQ(1, tone.ParseToneText(std::string("x::") + c.token));
    EXPECT_EQ(c.instructions, DescribeInstructions(tone));
  }
}

// Skipped spaces count towards the limit. With 17 spaces "8c" ends on character 19 and is read; an
// octave digit on character 20 is not seen, so the note falls back to the default octave 6.
TEST(ParseNoteTokenTest, LooksAtNineteenCharactersOnly) {
  static const struct {
    std::string token;
    const char* instructions;
  } kCases[] = {
      {"", ""},
      {std::string(17, ' ') + "8c", "40 06; 20 10 60 00"},
      {std::string(19, ' ') + "8c", ""},
      {std::string(18, ' ') + "8c", ""},  // the letter is the 20th character
      {"v=" + std::string(16, ' ') + "5", "A0 05"},
      {"v=" + std::string(17, ' ') + "5", "A0 00"},
      {"c" + std::string(18, ' ') + "4", "40 06; 20 10 40 00"},
      {"32c" + std::string(16, ' ') + "4", "40 06; 20 10 A0 00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.token);
    Tone tone;
    ASSERT_EQ(1, tone.ParseToneText("x::"));  // current octave 5, no notes
    // Called directly, with the defaults and current octave left by the parse above.
    tone.ParseNoteToken(c.token);
    EXPECT_EQ(c.instructions, DescribeInstructions(tone));
  }
}

TEST(ParseToneTextTest, WholeTexts) {
  static const struct {
    const char* text;
    const char* name;
    // Beats per minute as read, not the table index. 62 and 63 share index 0x40, yet only 63, the
    // default, goes without a tempo instruction.
    int32_t tempo;
    // The length as written, before coding. In "Tune:d=4 8c" the digits form 48, then the letter c
    // replaces them with its code, 99.
    int duration;
    int octave;
    // A note token runs to the next comma, so in "x::c:d,e" the colon marks the c and the d is
    // dropped.
    const char* instructions;
  } kCases[] = {
      {"Tune:d=8,o=5,b=100:c,e,g,2c6.,p,16a#4:,s=s,v=10", "Tune", 100, 8, 5,
       "80 60; 20 10 60 00; 20 50 60 00; 20 80 60 00; 40 06; 20 10 20 40; "
       "40 05; 20 00 60 00; 40 04; 20 B0 80 80; 60 80; A0 0A"},
      {"Evening Chimes Long:d=4,o=5,b=63:8g.,16g", "Evening Ch", 63, 4, 5,
       "20 80 60 40; 20 80 80 00"},
      {"Tune:d=4,o=5,b=100", "Tune", 100, 4, 5, "80 60"},
      {"Tune:d=4 8c", "Tune", 63, 99, 6, ""},
      {"x:b = 120:c", "x", 61, 4, 6, "80 40; 40 06; 20 10 40 00"},
      {"x:b=62:c", "x", 62, 4, 6, "80 40; 40 06; 20 10 40 00"},
      {"x:b=63:c", "x", 63, 4, 6, "40 06; 20 10 40 00"},
      {"x:b=64:c", "x", 64, 4, 6, "80 48; 40 06; 20 10 40 00"},
      {"x:b=901:c", "x", 901, 4, 6, "80 F8; 40 06; 20 10 40 00"},
      {"x:b=0:c", "x", 0, 4, 6, "80 00; 40 06; 20 10 40 00"},
      {"x:b=x:c", "x", 120, 4, 6, "80 70; 40 06; 20 10 40 00"},
      {"x:d=4,d=16:c", "x", 63, 16, 6, "40 06; 20 10 80 00"},
      {"x::b=120,8c", "x", 63, 4, 6, "40 06; 20 C0 40 00; 20 10 60 00"},
      {":d=4:c", "", 63, 4, 6, "40 06; 20 10 40 00"},
      {"x:d=3:c,c", "x", 63, 3, 6, "40 06; 20 10 00 00; 20 10 00 00"},
      {"x:d=8:c,,e,", "x", 63, 8, 6, "40 06; 20 10 60 00; 20 50 60 00"},
      {"x:o=7:c,c5,c", "x", 63, 4, 7,
       "40 07; 20 10 40 00; 40 05; 20 10 40 00; 40 07; 20 10 40 00"},
      {"x:o=5:p,p4", "x", 63, 4, 5, "20 00 40 00; 40 04; 20 00 40 00"},
      {"x:o=5:e#,b#,h#,p#", "x", 63, 4, 5,
       "20 60 40 00; 20 D0 40 00; 20 D0 40 00; 20 10 40 00"},
      {"x::c:d,e", "x", 63, 4, 6, "40 06; 20 10 40 80; 20 50 40 00"},
      {"x:d=4,l=15,s=c,v=7:c", "x", 63, 4, 6, "40 06; 20 10 40 00"},
      {"x:\td=8 ,\n o= 5 :c", "x", 63, 8, 5, "20 10 60 00"},
      {"x:D=8,O=7,B=200:c", "x", 200, 8, 7, "80 90; 40 07; 20 10 60 00"},
      {"x:o=261:c", "x", 63, 4, 5, "20 10 40 00"},  // low 8 bits
      {"x:: c,\r\n e,\te", "x", 63, 4, 6, "40 06; 20 10 40 00; 20 50 40 00"},
      {"Line\nbreak 12:b=100", "Line\nbreak", 100, 4, 6, "80 60"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    Tone tone;
    tone.set_loop_value(7);
    // The name here is cut to ten characters, shorter than the fifteen set_name keeps.
    tone.AddNote(0x10, 4, 0);  // refilled from scratch
    ASSERT_EQ(1, tone.ParseToneText(c.text));
    EXPECT_STREQ(c.name, tone.name());
    EXPECT_EQ(c.tempo, tone.tempo());
    EXPECT_EQ(c.duration, tone.default_duration());
    EXPECT_EQ(c.octave, tone.default_octave());
    EXPECT_EQ(c.instructions, DescribeInstructions(tone));
    EXPECT_EQ(7, tone.loop_value());  // text never sets it
  }
}

TEST(ParseToneTextTest, CurrentOctaveFollowsTheScaleChanges) {
  Tone tone;
  tone.ParseToneText("Tune:d=8,o=5,b=100:c,e,g,2c6.,p,16a#4:,s=s,v=10");
  // The a#4 token moved the octave to 4; the style and volume tokens after it leave it there, and
  // it does not return to the default 5.
  EXPECT_EQ(4, tone.current_octave());
}

TEST(ParseToneTextTest, TextWithoutColonChangesNothing) {
  // The last two texts do contain a colon, but it lies behind a zero byte or past the end of the
  // view, so it does not count.
  for (std::string_view text :
       {std::string_view("NoColonHere"), std::string_view(""),
        std::string_view("x\0:c", 4), std::string_view("ab:c", 2)}) {
    Tone tone;
    tone.set_name("Kept");
    tone.ParseToneText("y:b=100,d=8,o=7:c");
    ASSERT_EQ(3, tone.instruction_count());
    // The parse above renamed the tone to "y", so the name is set again before the call that must
    // be refused.
    tone.set_name("Kept");
    EXPECT_EQ(0, tone.ParseToneText(text));
    EXPECT_STREQ("Kept", tone.name());
    EXPECT_EQ(100, tone.tempo());
    EXPECT_EQ(8, tone.default_duration());
    EXPECT_EQ(7, tone.default_octave());
    EXPECT_EQ("80 60; 40 07; 20 10 60 00", DescribeInstructions(tone));
  }
}

TEST(ParseToneTextTest, TextEndsAtItsSizeOrFirstZeroByte) {
  Tone tone;
  ASSERT_EQ(1, tone.ParseToneText(std::string_view("x::c\0,e", 7)));
  EXPECT_EQ("40 06; 20 10 40 00", DescribeInstructions(tone));
  // The same tone is parsed again: its instructions are replaced, not added to.
  ASSERT_EQ(1, tone.ParseToneText(std::string_view("x::c,e", 4)));
  EXPECT_EQ("40 06; 20 10 40 00", DescribeInstructions(tone));
}

TEST(ParseToneTextTest, LongNoteListKeepsTheFirst512Instructions) {
  std::string text = "x::";
  // The octave alternates so that each token needs a scale change as well as its note. 340 tokens
  // ask for 680 instructions, more than the 512 a tone holds.
  for (int i = 0; i < 340; ++i)
    text += i % 2 ? "c6," : "c4,";
  ASSERT_EQ(1023u, text.size());
  Tone tone;
  EXPECT_EQ(1, tone.ParseToneText(text));
  ASSERT_EQ(512, tone.instruction_count());
  std::string expected;
  // Each round stands for two tokens, four instructions, so 128 rounds make exactly 512: the first
  // 256 tokens fit whole.
  for (int i = 0; i < 128; ++i)
    expected +=
        std::string(i ? "; " : "") + "40 04; 20 10 40 00; 40 06; 20 10 40 00";
  EXPECT_EQ(expected, DescribeInstructions(tone));
  // The parse ran on to the end: the last token set the current octave.
  EXPECT_EQ(6, tone.current_octave());
}

}  // namespace
}  // namespace brassfinch
