#ifndef BRASSFINCH_RINGTONE_BIT_STREAM_H_
#define BRASSFINCH_RINGTONE_BIT_STREAM_H_

#include <cstddef>
#include <cstdint>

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

// The same bit order for a whole stream, with the position kept inside.

// Appends fields to a buffer from its start, a whole byte at a time once
// eight bits are pending: for writing a stream whose length was checked
// against the buffer beforehand. Bytes past `capacity` are never written.
class BitWriter {
 public:
  BitWriter(unsigned char* out, size_t capacity)
      : out_(out), capacity_(capacity) {}
  virtual ~BitWriter() = default;

  // The low `count` bits of `bits`, `count` at most 24.
  void Put(uint32_t bits, unsigned count) {
    pending_ = pending_ << count | (bits & ((1u << count) - 1));
    pending_bits_ += count;
    while (pending_bits_ >= 8) {
      pending_bits_ -= 8;
      if (size_ < capacity_)
        out_[size_] = static_cast<unsigned char>(pending_ >> pending_bits_);
      ++size_;
    }
  }
  // Zero bits up to the next byte boundary.
  void PadToByte() {
    if (pending_bits_ != 0)
      Put(0, 8 - pending_bits_);
  }
  // Whole bytes so far.
  size_t size() const { return size_; }

 private:
  unsigned char* out_;
  size_t capacity_;
  size_t size_ = 0;
  uint64_t pending_ = 0;
  unsigned pending_bits_ = 0;
};

// A bounded bit cursor over bytes; past their end it reads 0.
class BitReader {
 public:
  BitReader(const unsigned char* data, size_t size)
      : data_(data), size_(size), limit_(8 * size) {}
  virtual ~BitReader() = default;

  // The next `count` bits, at most 16, as a number.
  uint32_t Take(unsigned count) {
    // The three bytes the field can touch, the first bit of the field at
    // the top of a 24-bit window.
    const size_t index = position_ / 8;
    const uint32_t window =
        (ByteAt(index) << 16 | ByteAt(index + 1) << 8 | ByteAt(index + 2))
            << (position_ % 8) &
        0xFFFFFFu;
    position_ += count;
    return window >> (24 - count);
  }
  // The next `count` bits, at most 8, in the top bits of a byte.
  unsigned char Read(unsigned count) {
    return static_cast<unsigned char>(Take(count) << (8 - count));
  }
  void Skip(size_t count) { position_ += count; }
  void AlignToByte() { position_ = (position_ + 7) / 8 * 8; }
  // True once the cursor has reached the end of the bytes.
  bool AtEnd() const { return position_ >= limit_; }

 private:
  uint32_t ByteAt(size_t index) const {
    return index < size_ ? data_[index] : 0u;
  }

  const unsigned char* data_;
  size_t size_;
  size_t limit_;
  size_t position_ = 0;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_BIT_STREAM_H_
