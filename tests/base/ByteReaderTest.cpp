#include "base/ByteReader.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace brassfinch {
namespace {

// Eight bytes, each its own value, so that a field read from the wrong
// place or in the wrong order shows.
constexpr unsigned char kData[8] = {0x01, 0x02, 0x03, 0x04,
                                    0x05, 0x06, 0x07, 0x08};

// Runs `read` with one byte fewer left than it needs: it must fail, the
// position stay and the out-parameter keep the wrong value it was seeded
// with.
template <typename T, typename Read>
void ExpectShortReadChangesNothing(const char* name,
                                   size_t need,
                                   T seed,
                                   Read read) {
  SCOPED_TRACE(name);
  ByteReader reader(kData, sizeof(kData));
  ASSERT_EQ(1, reader.Skip(sizeof(kData) - (need - 1)));
  const size_t position = reader.Position();
  T out = seed;
  EXPECT_EQ(0, read(reader, &out));
  EXPECT_EQ(position, reader.Position());
  EXPECT_EQ(seed, out);
}

TEST(ByteReaderTest, AShortReadChangesNothing) {
  ExpectShortReadChangesNothing<unsigned char>(
      "byte", 1, 0xEE,
      [](ByteReader& r, unsigned char* out) { return r.ReadByte(out); });
  ExpectShortReadChangesNothing<uint32_t>(
      "big-endian 16", 2, 0xDEADBEEF,
      [](ByteReader& r, uint32_t* out) { return r.ReadBigEndian16(out); });
  ExpectShortReadChangesNothing<uint32_t>(
      "big-endian 32", 4, 0xDEADBEEF,
      [](ByteReader& r, uint32_t* out) { return r.ReadBigEndian32(out); });
  ExpectShortReadChangesNothing<uint32_t>(
      "little-endian 16", 2, 0xDEADBEEF,
      [](ByteReader& r, uint32_t* out) { return r.ReadLittleEndian16(out); });
  ExpectShortReadChangesNothing<uint32_t>(
      "little-endian 32", 4, 0xDEADBEEF,
      [](ByteReader& r, uint32_t* out) { return r.ReadLittleEndian32(out); });
  const unsigned char* const kSeedSpan = kData + 7;
  ExpectShortReadChangesNothing<const unsigned char*>(
      "span", 3, kSeedSpan, [](ByteReader& r, const unsigned char** out) {
        return r.ReadSpan(3, out);
      });
  ExpectShortReadChangesNothing<size_t>("sub-reader", 3, 5,
                                        [](ByteReader& r, size_t* remaining) {
                                          ByteReader sub(kData, *remaining);
                                          const int result = r.Sub(3, &sub);
                                          *remaining = sub.Remaining();
                                          return result;
                                        });
  ExpectShortReadChangesNothing<int>(
      "skip", 3, 0, [](ByteReader& r, int*) { return r.Skip(3); });
}

TEST(ByteReaderTest, ReadsUpToTheExactEnd) {
  ByteReader reader(kData, sizeof(kData));
  unsigned char byte = 0xEE;
  uint32_t big = 0, little = 0;
  ByteReader sub(nullptr, 0);
  ASSERT_EQ(1, reader.ReadByte(&byte));
  ASSERT_EQ(1, reader.ReadBigEndian16(&big));
  EXPECT_EQ(0x01, byte);
  EXPECT_EQ(0x0203u, big);
  ASSERT_EQ(1, reader.ReadLittleEndian16(&little));
  EXPECT_EQ(0x0504u, little);
  ASSERT_EQ(1, reader.Sub(1, &sub));
  // The last two bytes end the data.
  ASSERT_EQ(1, reader.ReadBigEndian16(&big));
  EXPECT_EQ(0x0708u, big);
  EXPECT_EQ(0u, reader.Remaining());
  EXPECT_EQ(sizeof(kData), reader.Position());
  EXPECT_EQ(1, reader.Skip(0));
  EXPECT_EQ(0, reader.ReadByte(&byte));
  EXPECT_EQ(0x01, byte);

  // The sub-reader holds its one byte and no more.
  const unsigned char* span = nullptr;
  EXPECT_EQ(0, sub.ReadLittleEndian16(&little));
  ASSERT_EQ(1, sub.ReadSpan(1, &span));
  EXPECT_EQ(kData + 5, span);
  EXPECT_EQ(0u, sub.Remaining());

  ByteReader last_four(kData + 4, 4);
  ASSERT_EQ(1, last_four.ReadLittleEndian32(&little));
  EXPECT_EQ(0x08070605u, little);
  EXPECT_EQ(0u, last_four.Remaining());
  ByteReader first_four(kData, 4);
  ASSERT_EQ(1, first_four.ReadBigEndian32(&big));
  EXPECT_EQ(0x01020304u, big);
  EXPECT_EQ(0u, first_four.Remaining());
}

// A count so large that position + count wraps around to a small number
// must not pass for one that fits.
TEST(ByteReaderTest, ACountThatWouldOverflowThePositionFails) {
  ByteReader reader(kData, sizeof(kData));
  ASSERT_EQ(1, reader.Skip(2));
  const size_t wraps_to_zero = SIZE_MAX - 1;
  const unsigned char* span = nullptr;
  ByteReader sub(kData, 1);
  EXPECT_EQ(0, reader.Skip(wraps_to_zero));
  EXPECT_EQ(0, reader.ReadSpan(wraps_to_zero, &span));
  EXPECT_EQ(0, reader.Sub(wraps_to_zero, &sub));
  EXPECT_EQ(0, reader.Skip(SIZE_MAX));
  EXPECT_EQ(2u, reader.Position());
  EXPECT_EQ(nullptr, span);
  EXPECT_EQ(1u, sub.Remaining());
}

}  // namespace
}  // namespace brassfinch
