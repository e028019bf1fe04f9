#ifndef BRASSFINCH_RINGTONE_BIT_STREAM_H_
#define BRASSFINCH_RINGTONE_BIT_STREAM_H_

#include <cstddef>

namespace brassfinch {

// Bit fields packed most significant bit first: bit position p is bit
// 7 - p % 8 of byte p / 8. Each function takes the buffer with its size in
// bytes and a bit position, and returns or advances the position. Bits that
// would lie past the end of the buffer are not written, and read as 0.

// Copies `count` bits of `source`, most significant first, to `buffer` from
// `position` on, setting and clearing every target bit. Returns the
// position after them.
size_t WriteBits(unsigned char* buffer,
                 size_t size,
                 size_t position,
                 const unsigned char* source,
                 size_t count);

// Writes the top `count` bits (at most 8) of `value`.
size_t WriteField(unsigned char* buffer,
                  size_t size,
                  size_t position,
                  unsigned char value,
                  size_t count);

// Clears the bits up to the next byte boundary and returns it; a position
// on a boundary is returned unchanged.
size_t PadToByte(unsigned char* buffer, size_t size, size_t position);

// Reads `count` bits (at most 8) into the top bits of the result, the rest
// 0, and advances `*position` by `count`.
unsigned char ReadBits(const unsigned char* data,
                       size_t size,
                       size_t* position,
                       size_t count);

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_BIT_STREAM_H_
