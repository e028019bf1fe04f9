#ifndef BRASSFINCH_RINGTONE_TONE_SOURCE_TEXT_H_
#define BRASSFINCH_RINGTONE_TONE_SOURCE_TEXT_H_

#include <cstddef>
#include <string>

#include "ringtone/Tone.h"

namespace brassfinch {

// Enough bytes of a source for 1,024 characters after a byte-order mark:
// the longest mark and four bytes a character, the most that UTF-8 and
// UTF-16 (a surrogate pair) take.
inline constexpr size_t kMarkedSourceReadLimit = 3 + 4 * Tone::kMaxSourceBytes;

// Ringtone text saved with a byte-order mark, as editors save UTF-8 and
// UTF-16 (little or big endian), turned into the text the parser reads: the
// characters after the mark, at most 1,024, one byte each. A character up
// to U+00FF is that byte, so a name keeps the same bytes as when the text
// is saved in Latin-1; any other character, and any bytes that are no
// character of the coding, become "?". Returns 1 with `text` filled when
// the bytes begin with a mark, 0 with `text` untouched when they do not.
int DecodeMarkedToneText(const unsigned char* data,
                         size_t size,
                         std::string* text);

// Ringtone text without a mark that is UTF-8 (most editors' default) and
// holds a character past ASCII, turned into the parser's text as a marked
// one is: at most 1,024 characters, one byte each. `cut` is 1 when the file
// goes on past `size`; a character broken off there is left out. Returns 1
// with `text` filled and the bytes it came from in `used`; 0, with both
// untouched, for pure ASCII and for bytes that are not UTF-8, which are
// read one byte a character as they are.
int DecodeUtf8ToneText(const unsigned char* data,
                       size_t size,
                       int cut,
                       std::string* text,
                       size_t* used);

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_TONE_SOURCE_TEXT_H_
