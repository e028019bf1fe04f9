// The kernels that turn decoded rows into levels and sum them must give
// exactly what the plain rules give, in every lane and at every length.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "logo/PictureRows.h"
#include "logo/ScalerKernels.h"

namespace brassfinch {
namespace {

// Each test runs every form of the kernels this processor has, the plain
// one first, and puts the best back at its end.
class LevelKernelsTest : public testing::Test {
 protected:
  void TearDown() override { LimitKernelForms(KernelForms::kAvx512); }
  static std::vector<KernelForms> Forms() {
    std::vector<KernelForms> forms;
    for (int f = 0; f <= static_cast<int>(BestKernelForms()); ++f)
      forms.push_back(static_cast<KernelForms>(f));
    return forms;
  }
};

// Row lengths that leave every remainder after the widest vectors, and a
// first pixel at each offset, so that loads start anywhere.
constexpr size_t kLengths[] = {0, 1, 3, 7, 15, 16, 17, 31, 33, 47, 64, 100};

TEST_F(LevelKernelsTest, RgbaPixelsMixOverTheBackgroundExactly) {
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
  for (KernelForms forms : Forms()) {
    LimitKernelForms(forms);
    SCOPED_TRACE(testing::Message() << "forms " << static_cast<int>(forms));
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
}

TEST_F(LevelKernelsTest, RgbAndGreyRowsGiveTheirLevels) {
  std::mt19937 random(26);
  std::vector<unsigned char> bytes(3 * 200);
  for (unsigned char& b : bytes)
    b = static_cast<unsigned char>(random());
  for (KernelForms forms : Forms()) {
    LimitKernelForms(forms);
    for (size_t length : kLengths) {
      for (size_t offset = 0; offset < 4; ++offset) {
        SCOPED_TRACE(testing::Message()
                     << length << " pixels from " << offset << ", forms "
                     << static_cast<int>(forms));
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
}

// Where each target column's pixels lie, as the scaler works them out: in
// units where a source pixel is `target` long and a target pixel `source`.
std::vector<ColumnSpan> Spans(uint64_t source, uint64_t target) {
  std::vector<ColumnSpan> spans(target);
  for (uint64_t j = 0; j < target; ++j) {
    const uint64_t start = j * source, end = start + source;
    ColumnSpan& span = spans[j];
    span.first = start / target;
    span.last = (end - 1) / target;
    span.first_weight = (span.first + 1) * target - start;
    span.last_weight = end - span.last * target;
  }
  return spans;
}

TEST_F(LevelKernelsTest, LevelRowsSumAcrossTheColumnsExactly) {
  struct Case {
    uint64_t source, target;
    size_t first, step, span_begin, span_end;
  } cases[] = {
      {1, 1, 0, 1, 0, 65535},       {7, 84, 0, 1, 0, 65535},
      {333, 84, 0, 1, 0, 65535},    {4000, 84, 0, 1, 0, 65535},
      {4000, 84, 0, 1, 1001, 2999}, {161, 160, 0, 1, 40, 41},
      {65535, 1, 0, 1, 0, 65535},   {65535, 160, 0, 1, 3, 65000},
      {4000, 84, 1, 2, 0, 65535},   {999, 83, 0, 2, 0, 65535},
      {999, 72, 2, 4, 0, 65535},    {1001, 84, 4, 8, 0, 65535},
      {65535, 3, 1, 2, 0, 65535},   {13, 160, 5, 8, 0, 65535},
  };
  std::mt19937 random(8);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.source << " to " << c.target << ", columns " << c.first
                 << " + " << c.step << " k, span [" << c.span_begin << ", "
                 << c.span_end << ")");
    // The largest levels and noise, the outside level beyond the span.
    const uint32_t outside = 1234;
    for (bool top : {true, false}) {
      std::vector<uint32_t> levels(c.source);
      for (size_t i = 0; i < c.source; ++i) {
        const bool inside = i >= c.span_begin && i < c.span_end;
        levels[i] = !inside ? outside
                    : top   ? 4 * 65535
                            : random() % (4 * 65535 + 1);
      }
      const std::vector<ColumnSpan> spans = Spans(c.source, c.target);
      for (KernelForms forms : Forms()) {
        LimitKernelForms(forms);
        std::vector<uint64_t> sums(c.target, 7);
        const LevelSums in{spans.data(), static_cast<int32_t>(c.target),
                           c.source,     c.target,
                           c.first,      c.step,
                           c.span_begin, c.span_end,
                           outside,      sums.data()};
        LevelRowLevels(levels.data(), in);
        int wrong = 0;
        for (uint64_t j = 0; j < c.target; ++j) {
          // Each of the row's pixels times its overlap with the column.
          uint64_t plain = 0;
          for (uint64_t i = c.first; i < c.source; i += c.step) {
            const uint64_t begin = std::max(i * c.target, j * c.source);
            const uint64_t end =
                std::min((i + 1) * c.target, (j + 1) * c.source);
            if (begin < end)
              plain += (end - begin) * levels[i];
          }
          wrong += sums[j] != plain;
        }
        EXPECT_EQ(0, wrong) << "forms " << static_cast<int>(forms);
      }
    }
  }
}

TEST_F(LevelKernelsTest, LevelsAddIntoSumsTimesTheirRows) {
  std::mt19937 random(12);
  std::vector<uint32_t> levels(200);
  for (uint32_t& level : levels)
    level = random() % (4 * 65535 + 1);
  for (KernelForms forms : Forms()) {
    LimitKernelForms(forms);
    for (size_t length : kLengths) {
      for (uint32_t times : {1u, 3u, 16384u}) {
        std::vector<uint32_t> sums(length + 1, 5);
        AddLevels(sums.data(), levels.data() + 1, length, times);
        for (size_t i = 0; i < length; ++i)
          ASSERT_EQ(5 + times * levels[i + 1], sums[i])
              << i << " of " << length << ", forms " << static_cast<int>(forms);
        EXPECT_EQ(5u, sums[length]);
      }
    }
  }
}

}  // namespace
}  // namespace brassfinch
