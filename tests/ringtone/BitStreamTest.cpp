#include "ringtone/BitStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

TEST(BitStreamTest, WriteFieldThenPadLeavesTheCommandByte) {
  unsigned char buffer[2] = {0xFF, 0xFF};
  size_t p = WriteField(buffer, sizeof(buffer), 0, 0x4A, 7);
  EXPECT_EQ(7u, p);
  EXPECT_EQ(8u, PadToByte(buffer, sizeof(buffer), p));
  EXPECT_EQ(0x4A, buffer[0]);
  EXPECT_EQ(0xFF, buffer[1]);
}

TEST(BitStreamTest, PadToByte) {
  unsigned char buffer[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(16u, PadToByte(buffer, sizeof(buffer), 16));
  EXPECT_EQ("FF FF FF FF", ToHex(Bytes(buffer, buffer + 4)));
  EXPECT_EQ(24u, PadToByte(buffer, sizeof(buffer), 17));
  EXPECT_EQ("FF FF 80 FF", ToHex(Bytes(buffer, buffer + 4)));
}

TEST(BitStreamTest, WriteBitsSetsAndClearsEveryTargetBit) {
  static const unsigned char kSource[] = {0xAB, 0xCD};
  unsigned char buffer[3] = {0xFF, 0xFF, 0xFF};
  // 11111 | 1010 1011 1100 | 1111111
  EXPECT_EQ(17u, WriteBits(buffer, sizeof(buffer), 5, kSource, 12));
  EXPECT_EQ("FD 5E 7F", ToHex(Bytes(buffer, buffer + 3)));

  unsigned char zero[3] = {0, 0, 0};
  EXPECT_EQ(17u, WriteBits(zero, sizeof(zero), 5, kSource, 12));
  EXPECT_EQ("05 5E 00", ToHex(Bytes(zero, zero + 3)));

  EXPECT_EQ(9u, WriteBits(zero, sizeof(zero), 9, kSource, 0));
  EXPECT_EQ("05 5E 00", ToHex(Bytes(zero, zero + 3)));
}

TEST(BitStreamTest, WriteFieldTakesTheTopBitsOnly) {
  static const struct {
    unsigned char value;
    size_t count;
    unsigned char first;
  } kCases[] = {{0xFF, 3, 0xE0}, {0x1F, 3, 0x00}, {0x20, 3, 0x20},
                {0x80, 1, 0x80}, {0x7F, 1, 0x00}, {0xC3, 8, 0xC3},
                {0xC3, 12, 0xC3}};  // never more than the one byte
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << int(c.value) << "/" << c.count);
    unsigned char buffer[2] = {0, 0};
    EXPECT_EQ(c.count > 8 ? 8 : c.count,
              WriteField(buffer, sizeof(buffer), 0, c.value, c.count));
    EXPECT_EQ(c.first, buffer[0]);
    EXPECT_EQ(0, buffer[1]);
  }
}

TEST(BitStreamTest, WritesStopAtTheEndOfTheBuffer) {
  unsigned char block[3] = {0x00, 0x00, 0x5A};
  // Only the first two bytes belong to the buffer.
  EXPECT_EQ(24u, WriteField(block, 2, 16, 0xFF, 8));
  EXPECT_EQ(20u, WriteField(block, 2, 12, 0xFF, 8));
  EXPECT_EQ(20u + 4, PadToByte(block, 2, 20));
  EXPECT_EQ("00 0F 5A", ToHex(Bytes(block, block + 3)));
}

TEST(BitStreamTest, ReadBits) {
  static const unsigned char kData[] = {0xA5, 0x3C};  // 10100101 00111100
  static const struct {
    size_t position;
    size_t count;
    unsigned char value;
  } kCases[] = {
      {0, 3, 0xA0},  {3, 8, 0x29},    {0, 8, 0xA5}, {8, 8, 0x3C},
      {5, 0, 0x00},  {11, 8, 0xE0},  // 11100 and three bits past the end
      {16, 8, 0x00}, {1000, 4, 0x00}, {7, 2, 0x80}, {0, 12, 0xA5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.position << "/" << c.count);
    size_t p = c.position;
    EXPECT_EQ(c.value, ReadBits(kData, sizeof(kData), &p, c.count));
    EXPECT_EQ(c.position + (c.count > 8 ? 8 : c.count), p);
  }
}

TEST(BitStreamTest, ReadBitsReadsBackWhatWasWritten) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    unsigned char buffer[64];
    for (auto& b : buffer)
      b = static_cast<unsigned char>(random());
    struct Field {
      unsigned char value;
      size_t count;
    } fields[40];
    size_t p = 0;
    for (auto& f : fields) {
      f.count = 1 + random() % 8;
      f.value = static_cast<unsigned char>(random() & (0xFF00u >> f.count));
      p = WriteField(buffer, sizeof(buffer), p, f.value, f.count);
    }
    size_t q = 0;
    for (const auto& f : fields)
      ASSERT_EQ(f.value, ReadBits(buffer, sizeof(buffer), &q, f.count));
    EXPECT_EQ(p, q);
  }
}

// Bit by bit, as the stream is defined: bit p is bit 7 - p % 8 of byte
// p / 8, and bits past the end of the buffer are dropped or read as 0.
void PutBitModel(Bytes* buffer, size_t size, size_t p, bool on) {
  if (p / 8 >= size)
    return;
  const unsigned char mask = static_cast<unsigned char>(0x80u >> (p % 8));
  (*buffer)[p / 8] = static_cast<unsigned char>(on ? (*buffer)[p / 8] | mask
                                                   : (*buffer)[p / 8] & ~mask);
}

bool GetBitModel(const Bytes& data, size_t size, size_t p) {
  return p / 8 < size && (data[p / 8] & (0x80u >> (p % 8))) != 0;
}

TEST(BitStreamTest, FieldsAtEveryOffsetMatchTheBitModel) {
  // Fields are written a byte or two at a time: every offset within a byte,
  // every length, and fields that straddle a byte or the buffer's end.
  std::mt19937 random(11);
  for (int round = 0; round < 4000; ++round) {
    const size_t size = random() % 5;  // bytes that belong to the buffer
    Bytes buffer(6), model(6);
    for (size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = model[i] = static_cast<unsigned char>(random());
    const size_t position = random() % 48;
    const size_t count = random() % 11;
    const unsigned char value = static_cast<unsigned char>(random());
    SCOPED_TRACE(testing::Message() << size << "/" << position << "/" << count
                                    << "/" << int{value});
    EXPECT_EQ(position + std::min<size_t>(count, 8),
              WriteField(buffer.data(), size, position, value, count));
    for (size_t j = 0; j < std::min<size_t>(count, 8); ++j)
      PutBitModel(&model, size, position + j, (value << j & 0x80) != 0);
    ASSERT_EQ(ToHex(model), ToHex(buffer));

    const size_t padded = (position + 7) / 8 * 8;
    EXPECT_EQ(padded, PadToByte(buffer.data(), size, position));
    for (size_t p = position; p < padded; ++p)
      PutBitModel(&model, size, p, false);
    ASSERT_EQ(ToHex(model), ToHex(buffer));

    size_t read_at = position;
    unsigned expected = 0;
    for (size_t j = 0; j < std::min<size_t>(count, 8); ++j)
      expected |= GetBitModel(buffer, size, position + j) ? 0x80u >> j : 0;
    EXPECT_EQ(expected, ReadBits(buffer.data(), size, &read_at, count));
    EXPECT_EQ(position + std::min<size_t>(count, 8), read_at);
  }
}

TEST(BitStreamTest, WriteBitsMatchesTheBitModel) {
  std::mt19937 random(13);
  for (int round = 0; round < 1000; ++round) {
    const size_t size = random() % 7;
    Bytes buffer(8), model(8), source(3);
    for (size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = model[i] = static_cast<unsigned char>(random());
    for (auto& b : source)
      b = static_cast<unsigned char>(random());
    const size_t position = random() % 40;
    const size_t count = random() % 25;
    SCOPED_TRACE(testing::Message() << size << "/" << position << "/" << count);
    EXPECT_EQ(position + count,
              WriteBits(buffer.data(), size, position, source.data(), count));
    for (size_t j = 0; j < count; ++j)
      PutBitModel(&model, size, position + j, GetBitModel(source, 3, j));
    ASSERT_EQ(ToHex(model), ToHex(buffer));
  }
}

TEST(BitStreamTest, CursorsAgreeWithTheFieldFunctions) {
  // The writer stores four bytes at a time whatever a field completes and
  // the reader takes up to 16 bits from a word it tops up a byte at a time;
  // both must give the bits of fields written and read one byte's worth at
  // a time, the writer the same within its capacity at any length of
  // stream.
  std::mt19937 random(17);
  for (int round = 0; round < 300; ++round) {
    const size_t capacity = random() % 12;
    Bytes written(16, 0xA5), expected(16, 0xA5);
    BitWriter writer(written.data(), capacity);
    struct Field {
      uint32_t bits;
      unsigned count;
    } fields[8];
    size_t p = 0;
    for (auto& f : fields) {
      f.count = 1 + random() % 24;
      f.bits = static_cast<uint32_t>(random()) & ((1u << f.count) - 1);
      writer.Put(f.bits, f.count);
      for (unsigned done = 0; done < f.count; done += 8) {
        const unsigned n = std::min(8u, f.count - done);
        const unsigned char top = static_cast<unsigned char>(
            (f.bits >> (f.count - done - n)) << (8 - n));
        p = WriteField(expected.data(), capacity, p, top, n);
      }
    }
    writer.PadToByte();
    p = PadToByte(expected.data(), capacity, p);
    SCOPED_TRACE(testing::Message() << "capacity " << capacity);
    ASSERT_EQ(p / 8, writer.size());
    // The whole bytes as written field by field, and nothing past the
    // capacity.
    const size_t whole = std::min(writer.size(), capacity);
    ASSERT_EQ(ToHex(Bytes(expected.begin(), expected.begin() + whole)),
              ToHex(Bytes(written.begin(), written.begin() + whole)));
    for (size_t i = capacity; i < written.size(); ++i)
      ASSERT_EQ(0xA5, written[i]) << i;
    written.resize(capacity);
    written.resize(16, 0xA5);  // the reader sees the buffer only
    expected = written;

    // Read back over the whole stream and beyond its end.
    BitReader reader(written.data(), capacity);
    size_t q = 0;
    while (q < p + 20) {
      const unsigned count = random() % 17;
      uint32_t model = 0;
      for (unsigned done = 0; done < count; done += 8) {
        const size_t n = std::min(8u, count - done);
        model =
            model << n | ReadBits(written.data(), capacity, &q, n) >> (8 - n);
      }
      ASSERT_EQ(model, reader.Take(count)) << q << "/" << count;
      EXPECT_EQ(q >= 8 * capacity, reader.AtEnd());
    }
  }
}

}  // namespace
}  // namespace brassfinch
