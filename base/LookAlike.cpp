/*
 * Decides from a file's leading bytes whether they plainly belong to some other format.
 * LookAlikeReason compares the fixed signatures first, then the bitmap header, and scans for text
 * last, and only where binary fields are expected. That order matters: a file starting "%PDF-" can
 * be plain text throughout, and would otherwise be reported as text. Nothing is kept between
 * calls.
 */
#include "base/LookAlike.h"

#include <cstring>
#include <initializer_list>

#include "base/JobReasons.h"

namespace brassfinch {
namespace {

struct Signature {
  const char* bytes;
  size_t size;
  const char* reason;
};

// clang-format off
constexpr Signature kSignatures[] = {
    {"\x89PNG\r\n\x1A\n", 8, kReasonHoldsPng},
    {"GIF87a",            6, kReasonHoldsGif},
    {"GIF89a",            6, kReasonHoldsGif},
    {"\xFF\xD8\xFF",      3, kReasonHoldsJpeg},
    {"PK\x03\x04",        4, kReasonHoldsZip},
    {"PK\x05\x06",        4, kReasonHoldsZip},
    {"PK\x07\x08",        4, kReasonHoldsZip},
    {"%PDF-",             5, kReasonHoldsPdf},
};
// clang-format on

int StartsWith(const unsigned char* bytes, size_t count, const Signature& s) {
  return count >= s.size && std::memcmp(bytes, s.bytes, s.size) == 0;
}

// "BM" alone begins many a text; a bitmap file's header also has its two
// reserved words zero and names an information header size that exists.
int IsBitmapHeader(const unsigned char* bytes, size_t count) {
  // The last field used ends at byte 17, so fewer than 18 bytes cannot be judged.
  if (count < 18 || bytes[0] != 'B' || bytes[1] != 'M')
    return 0;
  for (size_t i = 6; i < 10; ++i) {
    if (bytes[i] != 0)
      return 0;
  }
  // Little-endian: 28 00 00 00 gives 40, which is in the list below. The upper two bytes are
  // widened before the shift so that a high bit cannot land in the sign of an int.
  const unsigned long info_size = bytes[14] | bytes[15] << 8 |
                                  static_cast<unsigned long>(bytes[16]) << 16 |
                                  static_cast<unsigned long>(bytes[17]) << 24;
  for (unsigned long size :
       {12ul, 16ul, 40ul, 52ul, 56ul, 64ul, 108ul, 124ul}) {
    if (info_size == size)
      return 1;
  }
  return 0;
}

// The length of the UTF-8 sequence that `lead` begins; 0 for a byte that
// begins none.
size_t SequenceLength(unsigned char lead) {
  // 0xC0 and 0xC1 could begin only overlong forms, so the range starts at 0xC2; continuation
  // bytes, 0x80 to 0xBF, fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

}  // namespace

int IsPlainText(const unsigned char* bytes, size_t count) {
  if (count == 0)
    return 0;
  for (size_t i = 0; i < count;) {
    const unsigned char c = bytes[i];
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') ||
          c == 0x7F)
        return 0;
      ++i;
      continue;
    }
    const size_t length = SequenceLength(c);
    if (length == 0)
      return 0;
    // The second bound keeps the check inside the buffer: a final E2 82 passes, while E2 41 fails
    // at 41. `i` may then step past `count`, which ends the outer loop.
    for (size_t k = 1; k < length && i + k < count; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80)
        return 0;
    }
    i += length;
  }
  return 1;
}

const char* LookAlikeReason(const unsigned char* bytes,
                            size_t count,
                            ExpectedBytes expected) {
  for (const Signature& signature : kSignatures) {
    if (StartsWith(bytes, count, signature))
      return signature.reason;
  }
  if (IsBitmapHeader(bytes, count))
    return kReasonHoldsBitmap;
  if (expected == ExpectedBytes::kBinary && IsPlainText(bytes, count))
    return kReasonHoldsText;
  return nullptr;
}

}  // namespace brassfinch
