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

// Appends fields to a buffer from its start. Each field's bits go out at
// once with the pending bits before them, four bytes in one store, so that
// no branch depends on how many bytes a field completes. Bytes from size()
// up to `capacity` may hold bits of a byte not yet whole, which later
// fields overwrite; bytes past `capacity` are never written. A stream of
// known length is written with that length as the capacity.
class BitWriter {
 public:
  BitWriter(unsigned char* out, size_t capacity)
      : out_(out), capacity_(capacity) {}
  virtual ~BitWriter() = default;

  // The low `count` bits of `bits`, `count` at most 24.
  void Put(uint32_t bits, unsigned count) {
    pending_ = pending_ << count | (bits & ((1u << count) - 1));
    pending_bits_ += count;  // at most 7 + 24
    // The pending bits, first bit at the top of a 32-bit word.
    const uint32_t word =
        static_cast<uint32_t>(pending_ << (32 - pending_bits_));
    const unsigned whole = pending_bits_ / 8;
    unsigned char* out = out_ + size_;
    if (size_ + 4 <= capacity_) {  // sizes stay far from overflowing
      out[0] = static_cast<unsigned char>(word >> 24);
      out[1] = static_cast<unsigned char>(word >> 16);
      out[2] = static_cast<unsigned char>(word >> 8);
      out[3] = static_cast<unsigned char>(word);
    } else {
      // Near the end only whole bytes, and only those within the buffer.
      for (unsigned i = 0; i < whole && size_ + i < capacity_; ++i)
        out[i] = static_cast<unsigned char>(word >> (24 - 8 * i));
    }
    size_ += whole;
    pending_bits_ %= 8;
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
    if (buffered_ < count)
      Refill();
    // Shifted in two steps so that a count of 0 gives 0.
    const uint32_t value = static_cast<uint32_t>(bits_ >> 1 >> (63 - count));
    bits_ <<= count;
    buffered_ -= count;
    position_ += count;
    return value;
  }
  // The next `count` bits, at most 8, in the top bits of a byte.
  unsigned char Read(unsigned count) {
    return static_cast<unsigned char>(Take(count) << (8 - count));
  }
  void Skip(size_t count) {
    for (; count > 16; count -= 16)
      Take(16);
    Take(static_cast<unsigned>(count));
  }
  void AlignToByte() { Take(static_cast<unsigned>((8 - position_ % 8) % 8)); }
  // True once the cursor has reached the end of the bytes.
  bool AtEnd() const { return position_ >= limit_; }

 private:
  // Tops up the buffered bits, which run from the top of `bits_`, a byte
  // at a time; past the end of the data the bytes are 0.
  void Refill() {
    while (buffered_ <= 56) {
      const uint64_t byte = next_ < size_ ? data_[next_] : 0u;
      ++next_;
      bits_ |= byte << (56 - buffered_);
      buffered_ += 8;
    }
  }

  const unsigned char* data_;
  size_t size_;
  size_t limit_;
  size_t position_ = 0;
  // The bytes from `next_` on are not buffered yet.
  size_t next_ = 0;
  uint64_t bits_ = 0;
  unsigned buffered_ = 0;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_BIT_STREAM_H_
