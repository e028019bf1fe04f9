// The kernels that turn decoded rows into levels and sum them must give
// exactly what the plain rules give, in every lane and at every length.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "logo/PictureRows.h"
#include "logo/ScalerKernels.h"

namespace brassfinch {
namespace {

// Row lengths that leave every remainder after the widest vectors, and a
// first pixel at each offset, so that loads start anywhere.
constexpr size_t kLengths[] = {0, 1, 3, 7, 15, 16, 17, 31, 33, 47, 64, 100};

TEST(LevelKernelsTest, RgbaPixelsMixOverTheBackgroundExactly) {
  // Every value at every alpha in each channel, the others varied.
  std::vector<unsigned char> pixels;
  for (uint32_t alpha = 0; alpha < 256; ++alpha) {
    for (uint32_t value = 0; value < 256; ++value) {
      const unsigned char p[4] = {static_cast<unsigned char>(value),
                                  static_cast<unsigned char>(255 - value),
                                  static_cast<unsigned char>(value ^ 0x5A),
                                  static_cast<unsigned char>(alpha)};
      pixels.insert(pixels.end(), p, p + 4);
    }
  }
  const size_t count = pixels.size() / 4;
  for (size_t offset : {size_t{0}, size_t{1}, size_t{5}}) {
    std::vector<uint32_t> levels(count + 1, 0xDEADBEEF);
    RgbaLevels(pixels.data() + 4 * offset, count - offset, levels.data());
    int wrong = 0;
    for (size_t x = 0; x + offset < count; ++x) {
      const unsigned char* p = &pixels[4 * (x + offset)];
      wrong += levels[x] != CompositeLevel(p[0] * 257u, p[1] * 257u,
                                           p[2] * 257u, p[3] * 257u);
    }
    EXPECT_EQ(0, wrong) << "from pixel " << offset;
    EXPECT_EQ(0xDEADBEEF, levels[count - offset]);
  }
}

TEST(LevelKernelsTest, RgbAndGreyRowsGiveTheirLevels) {
  std::mt19937 random(26);
  std::vector<unsigned char> bytes(3 * 200);
  for (unsigned char& b : bytes)
    b = static_cast<unsigned char>(random());
  for (size_t length : kLengths) {
    for (size_t offset = 0; offset < 4; ++offset) {
      SCOPED_TRACE(testing::Message() << length << " pixels from " << offset);
      std::vector<uint32_t> levels(length + 1, 7);
      RgbLevels(bytes.data() + 3 * offset, length, levels.data());
      for (size_t x = 0; x < length; ++x) {
        const unsigned char* p = &bytes[3 * (x + offset)];
        ASSERT_EQ((p[0] + 2u * p[1] + p[2]) * 257, levels[x]) << x;
      }
      EXPECT_EQ(7u, levels[length]);
      Grey16Levels(bytes.data() + 2 * offset, length, levels.data());
      for (size_t x = 0; x < length; ++x) {
        uint16_t grey;
        std::memcpy(&grey, &bytes[2 * (x + offset)], 2);
        ASSERT_EQ(4u * grey, levels[x]) << x;
      }
      EXPECT_EQ(7u, levels[length]);
    }
  }
}

TEST(LevelKernelsTest, LevelSumsAreExactForEveryStepAndSpan) {
  // The largest levels over the longest rows, and noise.
  std::mt19937 random(8);
  std::vector<uint32_t> top(65535, 4 * 65535), noise(300);
  for (uint32_t& level : noise)
    level = random() % (4 * 65535 + 1);
  for (const std::vector<uint32_t>* levels : {&top, &noise}) {
    for (size_t step : {1, 2, 4, 8, 3}) {
      for (size_t begin : {0, 1, 2, 5, 17}) {
        for (size_t length : kLengths) {
          for (size_t end : {begin + length, levels->size()}) {
            uint64_t plain = 0;
            for (size_t i = begin; i < end; i += step)
              plain += (*levels)[i];
            ASSERT_EQ(plain, SumLevels(levels->data(), begin, end, step))
                << "step " << step << ", [" << begin << ", " << end << ")";
          }
        }
      }
    }
    // An empty span, also where it starts past its end.
    EXPECT_EQ(0u, SumLevels(levels->data(), 9, 9, 2));
    EXPECT_EQ(0u, SumLevels(levels->data(), 10, 9, 2));
  }
}

}  // namespace
}  // namespace brassfinch
