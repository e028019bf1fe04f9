/*
 * Packs and unpacks bit fields one bit at a time, keeping no state: the caller passes the position
 * from each call into the next.
 */
#include "ringtone/BitStream.h"

namespace brassfinch {
namespace {

// Position 10 gives 0x80 >> 2 = 0x20, to be used on byte 1.
unsigned char BitMask(size_t position) {
  return static_cast<unsigned char>(0x80u >> (position % 8));
}

void PutBit(unsigned char* buffer, size_t size, size_t position, bool on) {
  size_t byte = position / 8;
  // Only the store is skipped; callers still advance, so a final position above 8 * size means
  // bits were dropped.
  if (byte >= size)
    return;
  if (on)
    buffer[byte] = static_cast<unsigned char>(buffer[byte] | BitMask(position));
  else
    buffer[byte] =
        static_cast<unsigned char>(buffer[byte] & ~BitMask(position));
}

}  // namespace

size_t WriteBits(unsigned char* buffer,
                 size_t size,
                 size_t position,
                 const unsigned char* source,
                 size_t count) {
  for (size_t j = 0; j < count; ++j, ++position)
    PutBit(buffer, size, position, (source[j / 8] & BitMask(j)) != 0);
  return position;
}

size_t WriteField(unsigned char* buffer,
                  size_t size,
                  size_t position,
                  unsigned char value,
                  size_t count) {
  // `value` is a single byte, so a larger count would make WriteBits read beyond it.
  return WriteBits(buffer, size, position, &value, count > 8 ? 8 : count);
}

size_t PadToByte(unsigned char* buffer, size_t size, size_t position) {
  for (; position % 8 != 0; ++position)
    PutBit(buffer, size, position, false);
  return position;
}

unsigned char ReadBits(const unsigned char* data,
                       size_t size,
                       size_t* position,
                       size_t count) {
  if (count > 8)
    count = 8;
  unsigned result = 0;
  for (size_t j = 0; j < count; ++j, ++*position) {
    size_t byte = *position / 8;
    // Bits fill from the top, as WriteField takes them: reading 1, 0, 1 gives 0xA0.
    if (byte < size && (data[byte] & BitMask(*position)))
      result |= 0x80u >> j;
  }
  return static_cast<unsigned char>(result);
}

}  // namespace brassfinch
