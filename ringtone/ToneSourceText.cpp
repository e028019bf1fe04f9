// Ringtone text as editors save it with a byte-order mark: UTF-8, or UTF-16
// in either byte order. The parser reads one byte a character, as from a
// text without a mark.

#include "ringtone/ToneSourceText.h"

#include <cstdint>
#include <cstring>

#include "base/ByteReader.h"

namespace brassfinch {
namespace {

// What bytes that are no character of their coding stand for.
constexpr uint32_t kReplacement = 0xFFFD;

// The byte a character becomes in the parser's text. Characters past
// Latin-1 have no byte of their own.
char NarrowCharacter(uint32_t code) {
  return code <= 0xFF ? static_cast<char>(code) : '?';
}

// The next byte, if there is one and it lies in [low, high], consumed.
int ReadByteIn(ByteReader& reader,
               unsigned char low,
               unsigned char high,
               unsigned char* out) {
  if (reader.Remaining() == 0 || *reader.Current() < low ||
      *reader.Current() > high)
    return 0;
  return reader.ReadByte(out);
}

// One character of UTF-8. A byte that cannot begin a character, or a
// sequence broken off (by another byte or by the end), reads as one
// replacement character, and reading goes on at the byte that broke it.
// Overlong forms and surrogates are broken sequences. 0 at the end.
int ReadUtf8Character(ByteReader& reader, uint32_t* code) {
  unsigned char lead;
  if (!reader.ReadByte(&lead))
    return 0;
  size_t more = 0;
  uint32_t value = 0;
  // The range of the second byte; later ones are 0x80 to 0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    value = lead & 0x0Fu;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    value = lead & 0x07u;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    *code = kReplacement;
    return 1;
  }
  for (size_t i = 0; i < more; ++i) {
    unsigned char byte;
    if (!ReadByteIn(reader, low, high, &byte)) {
      *code = kReplacement;
      return 1;
    }
    value = value << 6 | (byte & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  *code = value;
  return 1;
}

int ReadLittleEndianUnit(ByteReader& reader, uint32_t* unit) {
  return reader.ReadLittleEndian16(unit);
}

int ReadBigEndianUnit(ByteReader& reader, uint32_t* unit) {
  unsigned value;
  if (!reader.ReadBigEndian16(&value))
    return 0;
  *unit = value;
  return 1;
}

// One character of UTF-16 whose units `read_unit` reads. A surrogate
// without its partner reads as a replacement character; a last odd byte
// is half a unit and no character. 0 at the end.
int ReadUtf16Character(ByteReader& reader,
                       int (*read_unit)(ByteReader&, uint32_t*),
                       uint32_t* code) {
  uint32_t unit;
  if (!read_unit(reader, &unit))
    return 0;
  if (unit < 0xD800 || unit > 0xDFFF) {
    *code = unit;
    return 1;
  }
  ByteReader after = reader;
  uint32_t second;
  if (unit <= 0xDBFF && read_unit(after, &second) && second >= 0xDC00 &&
      second <= 0xDFFF) {
    reader = after;
    *code = 0x10000 + ((unit - 0xD800) << 10) + (second - 0xDC00);
    return 1;
  }
  *code = kReplacement;
  return 1;
}

int ReadUtf16LittleEndianCharacter(ByteReader& reader, uint32_t* code) {
  return ReadUtf16Character(reader, ReadLittleEndianUnit, code);
}

int ReadUtf16BigEndianCharacter(ByteReader& reader, uint32_t* code) {
  return ReadUtf16Character(reader, ReadBigEndianUnit, code);
}

// clang-format off
constexpr struct {
  unsigned char mark[3];
  size_t mark_length;
  int (*read_character)(ByteReader&, uint32_t*);
} kCodings[] = {
    {{0xEF, 0xBB, 0xBF}, 3, ReadUtf8Character},
    {{0xFF, 0xFE},       2, ReadUtf16LittleEndianCharacter},
    {{0xFE, 0xFF},       2, ReadUtf16BigEndianCharacter},
};
// clang-format on

// 1 when `data` is UTF-8 that holds a character past ASCII. A sequence
// broken off by the end of the bytes counts as whole when `cut` says the
// file went on.
int IsUtf8PastAscii(const unsigned char* data, size_t size, int cut) {
  ByteReader reader(data, size);
  int past_ascii = 0;
  uint32_t code;
  for (;;) {
    const size_t before = reader.Remaining();
    if (!ReadUtf8Character(reader, &code))
      return past_ascii;
    const size_t length = before - reader.Remaining();
    // A replacement character read from anything but its own three bytes
    // is a broken sequence.
    if (code == kReplacement &&
        (length != 3 ||
         std::memcmp(data + (size - before), "\xEF\xBF\xBD", 3) != 0)) {
      return cut && reader.Remaining() == 0 && past_ascii;
    }
    past_ascii |= code >= 0x80;
  }
}

}  // namespace

int DecodeUtf8ToneText(const unsigned char* data,
                       size_t size,
                       int cut,
                       std::string* text,
                       size_t* used) {
  if (!IsUtf8PastAscii(data, size, cut))
    return 0;
  ByteReader reader(data, size);
  std::string narrow;
  uint32_t code;
  size_t consumed = 0;
  while (narrow.size() < Tone::kMaxSourceBytes &&
         ReadUtf8Character(reader, &code)) {
    // The half of a character that the read limit cut off.
    if (code == kReplacement && reader.Remaining() == 0 && cut)
      break;
    narrow.push_back(NarrowCharacter(code));
    consumed = size - reader.Remaining();
  }
  *text = std::move(narrow);
  *used = consumed;
  return 1;
}

int DecodeMarkedToneText(const unsigned char* data,
                         size_t size,
                         std::string* text) {
  for (const auto& coding : kCodings) {
    ByteReader reader(data, size);
    const unsigned char* mark;
    if (!reader.ReadSpan(coding.mark_length, &mark) ||
        std::memcmp(mark, coding.mark, coding.mark_length) != 0)
      continue;
    std::string narrow;
    uint32_t code;
    while (narrow.size() < Tone::kMaxSourceBytes &&
           coding.read_character(reader, &code)) {
      narrow.push_back(NarrowCharacter(code));
    }
    *text = std::move(narrow);
    return 1;
  }
  return 0;
}

}  // namespace brassfinch
