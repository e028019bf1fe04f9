#ifndef BRASSFINCH_BASE_BYTE_WRITER_H_
#define BRASSFINCH_BASE_BYTE_WRITER_H_

#include <cstddef>
#include <cstdint>

namespace brassfinch {

// A bounded cursor for building a file in a caller's buffer. A write that
// does not fit writes nothing and marks the writer failed; later writes
// are then dropped too, so a run of fields is checked once at the end.
class ByteWriter {
 public:
  ByteWriter(unsigned char* data, size_t capacity)
      : data_(data), capacity_(capacity) {}
  virtual ~ByteWriter() = default;

  void WriteByte(unsigned value) { WriteBigEndian(value, 1); }
  void WriteBigEndian16(uint32_t value) { WriteBigEndian(value, 2); }
  void WriteBigEndian24(uint32_t value) { WriteBigEndian(value, 3); }
  void WriteBigEndian32(uint32_t value) { WriteBigEndian(value, 4); }
  void WriteLittleEndian16(uint32_t value) { WriteLittleEndian(value, 2); }
  void WriteLittleEndian32(uint32_t value) { WriteLittleEndian(value, 4); }
  void WriteBytes(const void* bytes, size_t count) {
    if (!Room(count))
      return;
    const unsigned char* source = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
      data_[pos_ + i] = source[i];
    pos_ += count;
  }
  // Overwrites the four bytes written at `at`, big-endian: for a
  // length that is known only once what it counts is written.
  void PatchBigEndian32(size_t at, uint32_t value) {
    if (failed_ || at > pos_ || pos_ - at < 4)
      return;
    for (unsigned i = 0; i < 4; ++i)
      data_[at + i] = static_cast<unsigned char>(value >> (8 * (3 - i)));
  }

  // 1 while every write so far fitted.
  int ok() const { return !failed_; }
  size_t size() const { return pos_; }

 private:
  bool Room(size_t count) {
    if (failed_ || count > capacity_ - pos_)
      failed_ = true;
    return !failed_;
  }
  void WriteBigEndian(uint32_t value, unsigned count) {
    if (!Room(count))
      return;
    for (unsigned i = 0; i < count; ++i)
      data_[pos_ + i] =
          static_cast<unsigned char>(value >> (8 * (count - 1 - i)));
    pos_ += count;
  }
  void WriteLittleEndian(uint32_t value, unsigned count) {
    if (!Room(count))
      return;
    for (unsigned i = 0; i < count; ++i)
      data_[pos_ + i] = static_cast<unsigned char>(value >> (8 * i));
    pos_ += count;
  }

  unsigned char* data_;
  size_t capacity_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_BYTE_WRITER_H_
