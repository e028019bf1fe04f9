#include "ringtone/BitStream.h"

namespace brassfinch {
namespace {

// The top `count` bits of a byte, `count` at most 8.
unsigned TopBits(size_t count) {
  return 0xFF00u >> count & 0xFFu;
}

// Replaces the bits of `mask` in the byte at `index` by those of `bits`;
// nothing happens past the end of the buffer.
void MergeByte(unsigned char* buffer,
               size_t size,
               size_t index,
               unsigned mask,
               unsigned bits) {
  if (index < size && mask != 0)
    buffer[index] = static_cast<unsigned char>((buffer[index] & ~mask) | bits);
}

}  // namespace

size_t WriteBits(unsigned char* buffer,
                 size_t size,
                 size_t position,
                 const unsigned char* source,
                 size_t count) {
  size_t j = 0;
  for (; j + 8 <= count; j += 8)
    position = WriteField(buffer, size, position, source[j / 8], 8);
  if (j < count)
    position = WriteField(buffer, size, position, source[j / 8], count - j);
  return position;
}

size_t WriteField(unsigned char* buffer,
                  size_t size,
                  size_t position,
                  unsigned char value,
                  size_t count) {
  if (count > 8)
    count = 8;
  // The field lands in a 16-bit window over the byte at the position and
  // the one after it.
  const size_t index = position / 8;
  const unsigned shift = static_cast<unsigned>(position % 8);
  const unsigned mask = TopBits(count) << 8 >> shift;
  const unsigned bits = (value & TopBits(count)) << 8 >> shift;
  MergeByte(buffer, size, index, mask >> 8, bits >> 8);
  MergeByte(buffer, size, index + 1, mask & 0xFFu, bits & 0xFFu);
  return position + count;
}

size_t PadToByte(unsigned char* buffer, size_t size, size_t position) {
  const unsigned shift = static_cast<unsigned>(position % 8);
  if (shift == 0)
    return position;
  MergeByte(buffer, size, position / 8, 0xFFu >> shift, 0);
  return position + (8 - shift);
}

unsigned char ReadBits(const unsigned char* data,
                       size_t size,
                       size_t* position,
                       size_t count) {
  if (count > 8)
    count = 8;
  const size_t index = *position / 8;
  const unsigned shift = static_cast<unsigned>(*position % 8);
  // The two bytes the field can touch; those past the end read as 0.
  const unsigned window = (index < size ? data[index] << 8 : 0u) |
                          (index + 1 < size ? data[index + 1] : 0u);
  *position += count;
  return static_cast<unsigned char>((window << shift >> 8) & TopBits(count));
}

}  // namespace brassfinch
