#ifndef BRASSFINCH_BASE_BYTE_READER_H_
#define BRASSFINCH_BASE_BYTE_READER_H_

#include <cstddef>
#include <cstdint>

namespace brassfinch {

// A bounded cursor over bytes read from a file. Every read compares the
// request with what remains; a failed read consumes nothing and leaves its
// out-parameter alone. A byte comes out as an unsigned char, like the bytes
// it is read from; every wider field as a uint32_t.
class ByteReader {
 public:
  ByteReader(const unsigned char* data, size_t size)
      : data_(data), size_(size) {}
  virtual ~ByteReader() = default;

  int ReadByte(unsigned char* out) {
    if (Remaining() < 1)
      return 0;
    *out = data_[pos_++];
    return 1;
  }
  int ReadBigEndian16(uint32_t* out) {
    if (Remaining() < 2)
      return 0;
    *out = static_cast<uint32_t>(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return 1;
  }
  int ReadBigEndian32(uint32_t* out) {
    if (Remaining() < 4)
      return 0;
    *out = static_cast<uint32_t>(data_[pos_]) << 24 |
           static_cast<uint32_t>(data_[pos_ + 1]) << 16 |
           static_cast<uint32_t>(data_[pos_ + 2]) << 8 |
           static_cast<uint32_t>(data_[pos_ + 3]);
    pos_ += 4;
    return 1;
  }
  int ReadLittleEndian16(uint32_t* out) {
    if (Remaining() < 2)
      return 0;
    *out = static_cast<uint32_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return 1;
  }
  int ReadLittleEndian32(uint32_t* out) {
    if (Remaining() < 4)
      return 0;
    *out = static_cast<uint32_t>(data_[pos_]) |
           static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
           static_cast<uint32_t>(data_[pos_ + 2]) << 16 |
           static_cast<uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return 1;
  }
  // Points `out` at the next `count` bytes and consumes them.
  int ReadSpan(size_t count, const unsigned char** out) {
    if (count > Remaining())
      return 0;
    *out = data_ + pos_;
    pos_ += count;
    return 1;
  }
  int Skip(size_t count) {
    if (count > Remaining())
      return 0;  // never pos_ + count > size_
    pos_ += count;
    return 1;
  }
  // Starts a reader over the next `count` bytes, which this one consumes.
  int Sub(size_t count, ByteReader* out) {
    const unsigned char* span;
    if (!ReadSpan(count, &span))
      return 0;
    *out = ByteReader(span, count);
    return 1;
  }

  size_t Remaining() const { return size_ - pos_; }
  size_t Position() const { return pos_; }
  const unsigned char* Current() const { return data_ + pos_; }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_BYTE_READER_H_
