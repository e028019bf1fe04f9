#include "base/LookAlike.h"

#include <gtest/gtest.h>

#include <string>

#include "base/JobReasons.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

TEST(LookAlikeTest, NamesWhatBytesPlainlyAre) {
  // A bitmap file's header: "BM", size, two reserved words, offset, and the
  // size of a 40-byte information header.
  const Bytes bitmap =
      HexBytes("42 4D 3E 00 00 00 00 00 00 00 3E 00 00 00 28 00 00 00");
  static const struct {
    const char* label;
    Bytes bytes;
    const char* as_binary;  // the reason where binary fields are expected
    const char* as_text;    // and where text is
  } kCases[] = {
      {"PNG", HexBytes("89 50 4E 47 0D 0A 1A 0A 00 00"), kReasonHoldsPng,
       kReasonHoldsPng},
      {"GIF 87", Text("GIF87a\x10\x00"), kReasonHoldsGif, kReasonHoldsGif},
      {"GIF 89", Text("GIF89a"), kReasonHoldsGif, kReasonHoldsGif},
      {"JPEG", HexBytes("FF D8 FF E0 00 10"), kReasonHoldsJpeg,
       kReasonHoldsJpeg},
      {"bitmap", bitmap, kReasonHoldsBitmap, kReasonHoldsBitmap},
      {"ZIP", Text("PK\x03\x04\x14\x00"), kReasonHoldsZip, kReasonHoldsZip},
      {"empty ZIP", Text("PK\x05\x06"), kReasonHoldsZip, kReasonHoldsZip},
      {"PDF", Text("%PDF-1.4\n"), kReasonHoldsPdf, kReasonHoldsPdf},
      {"prose", Text("Meeting: Monday, 10:00\r\n\tslides\n"), kReasonHoldsText,
       nullptr},
      {"UTF-8 prose", Text("Caf\xC3\xA9 \xE5\x90\x8D\n"), kReasonHoldsText,
       nullptr},
      // Text that begins like a bitmap is still text.
      {"BM in prose", Text("BMW service: 12 May, 2024 ok"), kReasonHoldsText,
       nullptr},
      // A picture's own bytes: not text, no other signature.
      {"OTA bitmap", HexBytes("00 48 0E 01 FF 00"), nullptr, nullptr},
      {"native logo", Text("VKT \x01\x00\x00\x48\x0E\x01"), nullptr, nullptr},
      {"Latin-1 bytes", Text("caf\xE9 noir"), nullptr, nullptr},
      {"a lone continuation byte", Text("ab\x80"), nullptr, nullptr},
      {"a NUL in text", Text(std::string("ab\0cd", 5)), nullptr, nullptr},
      {"nothing", {}, nullptr, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    const char* binary =
        LookAlikeReason(c.bytes.data(), c.bytes.size(), ExpectedBytes::kBinary);
    const char* text =
        LookAlikeReason(c.bytes.data(), c.bytes.size(), ExpectedBytes::kText);
    EXPECT_STREQ(c.as_binary, binary);
    EXPECT_STREQ(c.as_text, text);
  }
}

TEST(LookAlikeTest, TextCutInsideACharacterIsStillText) {
  // The head of a file may end inside a character.
  const Bytes cut = Text("na\xC3\xAFve \xE5\x90");
  EXPECT_EQ(1, IsPlainText(cut.data(), cut.size()));
  const Bytes bad_lead = Text("na\xC0\xAF");
  EXPECT_EQ(0, IsPlainText(bad_lead.data(), bad_lead.size()));
}

}  // namespace
}  // namespace brassfinch
