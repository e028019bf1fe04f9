#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ringtone/ToneSourceText.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

TEST(DecodeMarkedToneTextTest, ReducesEachCharacterToOneByte) {
  // clang-format off
  static const struct {
    const char* bytes;
    const char* text;
    size_t text_length;
  } kCases[] = {
      // UTF-8: the mark goes, characters up to U+00FF keep their byte.
      {"EF BB BF 41 3A",                 "A:",        2},
      {"EF BB BF",                       "",          0},
      {"EF BB BF C3 A9 3A",              "\xE9:",     2},  // é
      {"EF BB BF C2 80",                 "\x80",      1},  // U+0080
      {"EF BB BF C4 80",                 "?",         1},  // U+0100
      {"EF BB BF E5 90 8D 3A",           "?:",        2},  // 名
      {"EF BB BF F0 9F 8E B5 3A",        "?:",        2},  // U+1F3B5
      // Broken UTF-8: one "?" for each stretch that starts no character.
      {"EF BB BF C3 3A",                 "?:",        2},
      {"EF BB BF E5 90",                 "?",         1},
      {"EF BB BF E0 80 80",              "???",       3},  // overlong
      {"EF BB BF C0 AF",                 "??",        2},  // overlong
      {"EF BB BF ED A0 80",              "???",       3},  // a surrogate
      {"EF BB BF F4 90 80 80",           "????",      4},  // past U+10FFFF
      {"EF BB BF FF 41 BF",              "?A?",       3},
      // UTF-16, both byte orders.
      {"FF FE 41 00 3A 00",              "A:",        2},
      {"FE FF 00 41 00 3A",              "A:",        2},
      {"FF FE E9 00 3A 00",              "\xE9:",     2},
      {"FE FF 00 E9 00 3A",              "\xE9:",     2},
      {"FF FE 0D 54 3A 00",              "?:",        2},  // 名
      {"FF FE 3C D8 B5 DF 3A 00",        "?:",        2},  // a pair
      {"FE FF D8 3C DF B5 00 3A",        "?:",        2},
      {"FF FE 3C D8 3A 00",              "?:",        2},  // a lone high half
      {"FF FE B5 DF 3A 00",              "?:",        2},  // a lone low half
      {"FF FE 3C D8",                    "?",         1},  // cut after it
      {"FF FE 41 00 42",                 "A",         1},  // half a unit
      {"FF FE",                          "",          0},
      // A 0 character stays, and ends the text for the parser.
      {"FF FE 41 00 00 00 3A 00",        "A\0:",      3},
  };
  // clang-format on
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    const Bytes bytes = HexBytes(c.bytes);
    std::string text = "unchanged";
    ASSERT_EQ(1, DecodeMarkedToneText(bytes.data(), bytes.size(), &text));
    EXPECT_EQ(std::string(c.text, c.text_length), text);
  }
}

TEST(DecodeMarkedToneTextTest, LeavesTextWithoutAMarkAlone) {
  static const char* const kCases[] = {"41 3A",    "EF BB",       "EF BB 41",
                                       "FF",       "FF FF 41 00", "FE 41",
                                       "BB BF 41", "00 FF FE"};
  for (const char* hex : kCases) {
    SCOPED_TRACE(hex);
    const Bytes bytes = HexBytes(hex);
    std::string text = "unchanged";
    EXPECT_EQ(0, DecodeMarkedToneText(bytes.data(), bytes.size(), &text));
    EXPECT_EQ("unchanged", text);
  }
}

TEST(DecodeMarkedToneTextTest, KeepsTheFirst1024Characters) {
  static const struct {
    const char* mark;
    const char* character;  // one character, repeated
    size_t bytes_each;
  } kCases[] = {{"EF BB BF", "61", 1},
                {"EF BB BF", "C3 A9", 2},
                {"EF BB BF", "F0 9F 8E B5", 4},
                {"FF FE", "61 00", 2},
                {"FE FF", "D8 3C DF B5", 4}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.character);
    Bytes bytes = HexBytes(c.mark);
    const Bytes one = HexBytes(c.character);
    ASSERT_EQ(c.bytes_each, one.size());
    for (int i = 0; i < 1100; ++i)
      bytes.insert(bytes.end(), one.begin(), one.end());
    std::string text;
    ASSERT_EQ(1, DecodeMarkedToneText(bytes.data(), bytes.size(), &text));
    EXPECT_EQ(1024u, text.size());
    // What the loader reads is always enough for all 1,024.
    std::string from_head;
    ASSERT_EQ(
        1, DecodeMarkedToneText(bytes.data(),
                                std::min(bytes.size(), kMarkedSourceReadLimit),
                                &from_head));
    EXPECT_EQ(text, from_head);
  }
}

}  // namespace
}  // namespace brassfinch
