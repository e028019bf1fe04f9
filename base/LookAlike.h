#ifndef BRASSFINCH_BASE_LOOK_ALIKE_H_
#define BRASSFINCH_BASE_LOOK_ALIKE_H_

#include <cstddef>

namespace brassfinch {

// What a reader of a format with a weak signature expects its bytes to be.
enum class ExpectedBytes {
  kText,    // text: only other formats' signatures are foreign
  kBinary,  // binary fields: plain text is foreign as well
};

// The reason for refusing the first `count` bytes of a file because they
// plainly are something else, whatever its name says: a PNG, GIF, JPEG or
// bitmap picture, a ZIP archive (office documents among them) or a PDF
// document by their signatures, or, where binary fields are expected,
// nothing but text. Null when the bytes may be the format expected. A
// reader calls this before it takes any field, so that a picture renamed
// ".otb" or a note saved as ".nsl" is never read as noise.
const char* LookAlikeReason(const unsigned char* bytes,
                            size_t count,
                            ExpectedBytes expected);

// 1 when the bytes are text: printable ASCII, tabs, line and page breaks,
// and only whole UTF-8 sequences beyond ASCII (a sequence cut by the end of
// the bytes counts as whole). 0 for no bytes.
int IsPlainText(const unsigned char* bytes, size_t count);

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_LOOK_ALIKE_H_
