/*
 * Checks a bit writer and reader that address a byte buffer by bit position, most significant bit
 * first. Each write takes a position and returns the next one, while a read moves the caller's
 * position through a pointer, so calls chain without any other state. Fields sit in the top bits
 * of their value. Several tests start from bytes full of ones, which proves that zeros are written
 * and not just left.
 */
#include "ringtone/BitStream.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

TEST(BitStreamTest, WriteFieldThenPadLeavesTheCommandByte) {
  unsigned char buffer[2] = {0xFF, 0xFF};
  size_t p = WriteField(buffer, sizeof(buffer), 0, 0x4A, 7);
  EXPECT_EQ(7u, p);
  // The field covers seven bits, 0100101; the pad has to write the eighth as 0 over a 1 to give
  // 0x4A.
  EXPECT_EQ(8u, PadToByte(buffer, sizeof(buffer), p));
  EXPECT_EQ(0x4A, buffer[0]);
  EXPECT_EQ(0xFF, buffer[1]);
}

TEST(BitStreamTest, PadToByte) {
  unsigned char buffer[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // On a byte boundary nothing moves. From 17 the pad keeps bit 16 and clears bits 17 to 23, hence
  // 80.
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

  // A count of 0 returns the position it was given and touches no bit.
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
  // Bits 12 to 15 take four ones and the other four are dropped, yet the position still moves by
  // eight. A result above 16 thus shows that the data did not fit.
  EXPECT_EQ(20u, WriteField(block, 2, 12, 0xFF, 8));
  EXPECT_EQ(20u + 4, PadToByte(block, 2, 20));
  EXPECT_EQ("00 0F 5A", ToHex(Bytes(block, block + 3)));
}

TEST(BitStreamTest, ReadBits) {
  static const unsigned char kData[] = {0xA5, 0x3C};  // 10100101 00111100
  static const struct {
    // Eight bits from position 3 cross the byte edge: 00101, then 001, which is 0x29.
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
    // Forty fields of at most 8 bits take 40 bytes, so the end of the buffer is never reached.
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
      // The mask keeps the top bits: for a count of 3, 0xFF00 >> 3 is 0x1FE0, whose low byte is
      // 0xE0. A lower bit left set would be lost in writing and fail the comparison.
      f.value = static_cast<unsigned char>(random() & (0xFF00u >> f.count));
      p = WriteField(buffer, sizeof(buffer), p, f.value, f.count);
    }
    size_t q = 0;
    for (const auto& f : fields)
      ASSERT_EQ(f.value, ReadBits(buffer, sizeof(buffer), &q, f.count));
    EXPECT_EQ(p, q);
  }
}

}  // namespace
}  // namespace brassfinch
