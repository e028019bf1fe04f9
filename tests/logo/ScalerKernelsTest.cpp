#include "logo/ScalerKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace brassfinch {
namespace {

// Puts the kernels back to their best forms when a test ends.
class ScalerKernelsTest : public testing::Test {
 protected:
  void TearDown() override { LimitKernelForms(KernelForms::kAvx512); }
};

// Every form up to the best this processor has, the plain one first.
std::vector<KernelForms> FormsHere() {
  std::vector<KernelForms> forms;
  for (int f = 0; f <= static_cast<int>(BestKernelForms()); ++f)
    forms.push_back(static_cast<KernelForms>(f));
  return forms;
}

TEST_F(ScalerKernelsTest, TheLimitChoosesTheForms) {
  EXPECT_EQ(BestKernelForms(), ChosenKernelForms());
  LimitKernelForms(KernelForms::kPlain);
  EXPECT_EQ(KernelForms::kPlain, ChosenKernelForms());
  LimitKernelForms(KernelForms::kAvx2);
  EXPECT_EQ(std::min(KernelForms::kAvx2, BestKernelForms()),
            ChosenKernelForms());
}

// The spans of `target` columns over `source` pixels, in the units in
// which a source pixel is `target` long and a column `source` long.
std::vector<ColumnSpan> Spans(uint64_t source, uint64_t target) {
  std::vector<ColumnSpan> spans(target);
  for (uint64_t j = 0; j < target; ++j) {
    const uint64_t start = j * source, end = start + source;
    ColumnSpan& span = spans[j];
    span.first = static_cast<size_t>(start / target);
    span.last = static_cast<size_t>((end - 1) / target);
    span.first_weight = (span.first + 1) * target - start;
    span.last_weight = end - span.last * target;
  }
  return spans;
}

// Each column's levels worked out pixel by pixel: the end pixels by their
// weights, those between them whole.
std::vector<uint64_t> PlainColumnLevels(
    const std::vector<unsigned>& row_indices,
    const std::vector<unsigned>& levels,
    const std::vector<ColumnSpan>& spans,
    uint64_t source_width,
    uint64_t target_width) {
  std::vector<uint64_t> out;
  for (const ColumnSpan& span : spans) {
    if (span.first == span.last) {
      out.push_back(source_width * levels[row_indices[span.first]]);
      continue;
    }
    uint64_t inner = 0;
    for (size_t x = span.first + 1; x < span.last; ++x)
      inner += levels[row_indices[x]];
    out.push_back(span.first_weight * levels[row_indices[span.first]] +
                  span.last_weight * levels[row_indices[span.last]] +
                  target_width * inner);
  }
  return out;
}

// Rows of 2-, 4- and 8-bit indices, of odd widths, through columns that
// start and end anywhere in a byte (as the scaler makes them, and spans
// drawn at random), with levels of one to four bytes: every form gives the
// sums worked out pixel by pixel.
TEST_F(ScalerKernelsTest, IndexRowsSumAlikeInEveryForm) {
  struct Case {
    int bits;
    uint64_t width;
    int32_t columns;
    unsigned largest_level;
  } cases[] = {
      {8, 1, 84, 1020},        {8, 3, 160, 255},
      {8, 201, 84, 1020},      {8, 20001, 84, 262140},
      {8, 65535, 160, 1020},   {8, 4099, 72, 0x7FFFFFFFu},
      {8, 777, 7, 0xFFFFu},    {8, 129, 1, 0x00FFFFFFu},
      {4, 1, 72, 1020},        {4, 7, 84, 1020},
      {4, 333, 84, 262140},    {4, 20001, 84, 1020},
      {4, 65535, 160, 262140}, {4, 1999, 13, 0x7FFFFFFFu},
      {4, 129, 1, 255},        {2, 5, 72, 1020},
      {2, 1001, 84, 262140},   {2, 30001, 160, 0xFFFFu},
  };
  std::mt19937 random(26);
  int vector_columns = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.bits << " bits, " << c.width << " wide, " << c.columns
                 << " columns, levels to " << c.largest_level);
    std::vector<unsigned> levels(256);
    for (unsigned& level : levels)
      level = random() % (c.largest_level + 1);
    levels[random() % (1u << c.bits)] = c.largest_level;
    ByteLevels table;
    MakeByteLevels(levels.data(), c.bits, &table);
    // Runs of equal indices as well as noise.
    std::vector<unsigned> indices(c.width);
    unsigned index = 0;
    for (unsigned& i : indices) {
      if (random() % 3 == 0)
        index = random() % (1u << c.bits);
      i = index;
    }
    // The row as stored, the leftmost pixel in the top bits, in a block of
    // exactly its size at an odd address.
    const size_t bytes = (c.width * c.bits + 7) / 8;
    std::vector<unsigned char> block(bytes + 1);
    unsigned char* row = block.data() + 1;
    for (size_t x = 0; x < c.width; ++x) {
      const size_t bit = x * c.bits;
      row[bit / 8] |=
          static_cast<unsigned char>(indices[x] << (8 - c.bits - bit % 8));
    }
    // The scaler's spans, then spans at random (with weights at random).
    const uint64_t target = static_cast<uint64_t>(c.columns);
    std::vector<ColumnSpan> scaled = Spans(c.width, target);
    std::vector<ColumnSpan> drawn(c.columns);
    for (int32_t j = 0; j < c.columns; ++j) {
      const size_t a = random() % c.width, b = random() % c.width;
      drawn[j] = {std::min(a, b), std::max(a, b), random() % 1000u,
                  random() % 1000u};
    }
    for (const std::vector<ColumnSpan>* spans : {&scaled, &drawn}) {
      const std::vector<uint64_t> expected =
          PlainColumnLevels(indices, levels, *spans, c.width, target);
      for (KernelForms forms : FormsHere()) {
        SCOPED_TRACE(testing::Message()
                     << "forms " << static_cast<int>(forms)
                     << (spans == &scaled ? ", scaled" : ", drawn"));
        LimitKernelForms(forms);
        std::vector<uint64_t> got(c.columns, 12345);
        const IndexSums sums{spans->data(), c.columns, c.width,
                             target,        c.bits,    levels.data(),
                             &table,        nullptr,   got.data()};
        IndexRowLevels(row, sums);
        EXPECT_EQ(expected, got);
        // The row, its complement (every index i as the largest less i)
        // and the row again, stride apart: the sums of the three.
        std::vector<unsigned char> rows(3 * (bytes + 5));
        for (int r = 0; r < 3; ++r) {
          for (size_t b = 0; b < bytes; ++b)
            rows[r * (bytes + 5) + b] =
                static_cast<unsigned char>(r == 1 ? ~row[b] : row[b]);
        }
        std::vector<unsigned> complement;
        for (unsigned i : indices)
          complement.push_back((1u << c.bits) - 1 - i);
        const std::vector<uint64_t> other =
            PlainColumnLevels(complement, levels, *spans, c.width, target);
        std::vector<uint64_t> three(c.columns), three_expected;
        for (int32_t j = 0; j < c.columns; ++j)
          three_expected.push_back(2 * expected[j] + other[j]);
        const IndexSums rows_sums{spans->data(), c.columns, c.width,
                                  target,        c.bits,    levels.data(),
                                  &table,        nullptr,   three.data()};
        IndexRowsLevels(rows.data(), bytes + 5, 3, rows_sums);
        EXPECT_EQ(three_expected, three);
        if (forms != KernelForms::kPlain)
          for (const ColumnSpan& span : *spans)
            vector_columns += span.last - span.first > 130;
      }
    }
  }
  // The vector forms had long spans to sum wherever this processor has
  // them.
  if (BestKernelForms() != KernelForms::kPlain) {
    EXPECT_GT(vector_columns, 1000);
  }
}

TEST_F(ScalerKernelsTest, ByteLevelsSplitIntoTheBytesTheLargestNeeds) {
  struct Case {
    int bits;
    unsigned index_level;  // every index's
    unsigned byte_level;   // then every byte's
    int planes, index_planes;
  } cases[] = {
      {8, 0, 0, 1, 1},
      {8, 255, 255, 1, 1},
      {8, 256, 256, 2, 2},
      {8, 262140, 262140, 3, 3},
      {4, 1020, 2040, 2, 2},
      {4, 128, 256, 2, 1},
      {2, 262140, 1048560, 3, 3},
      {4, 0x7FFFFFFFu, 0xFFFFFFFEu, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.index_level);
    const std::vector<unsigned> levels(256, c.index_level);
    ByteLevels table;
    MakeByteLevels(levels.data(), c.bits, &table);
    EXPECT_EQ(c.byte_level, table.levels[0x5A]);
    EXPECT_EQ(c.planes, table.plane_count);
    EXPECT_EQ(c.index_planes, table.index_plane_count);
    unsigned joined = 0;
    for (int p = 0; p < 4; ++p)
      joined |= unsigned{table.planes[p][0x5A]} << (8 * p);
    EXPECT_EQ(c.byte_level, joined);
  }
}

// Column j's sum of level(x) over the source pixels x, each weighed by its
// overlap with the column.
template <typename Level>
std::vector<uint64_t> AreaSums(uint64_t source, uint64_t target, Level level) {
  std::vector<uint64_t> sums(target, 0);
  for (uint64_t j = 0; j < target; ++j) {
    for (uint64_t x = j * source / target;
         x < source && x * target < (j + 1) * source; ++x) {
      const uint64_t overlap = std::min((x + 1) * target, (j + 1) * source) -
                               std::max(x * target, j * source);
      sums[j] += overlap * level(x);
    }
  }
  return sums;
}

struct Widths {
  uint64_t source, target;
};

// Narrow and wide rows; columns of one pixel, of parts of two, of one or
// many whole 64-bit words and of spans that start and end anywhere in
// them.
const Widths kWidths[] = {
    {1, 1},      {1, 84},      {7, 84},     {63, 1},      {64, 1},
    {65, 2},     {127, 3},     {128, 160},  {129, 64},    {191, 3},
    {1000, 83},  {4097, 33},   {20000, 84}, {20001, 160}, {65535, 1},
    {65535, 72}, {65535, 160},
};

TEST_F(ScalerKernelsTest, OneBitRowsSumAsTheirPixelsInEveryForm) {
  std::mt19937_64 random(26);
  for (const Widths& w : kWidths) {
    // Noise, then rows all of one bit, then runs.
    for (int fill = 0; fill < 4; ++fill) {
      SCOPED_TRACE(testing::Message() << w.source << " -> " << w.target
                                      << " columns, fill " << fill);
      // The row in a block of exactly its size at an odd address, so that
      // a read past it is caught where memory is checked.
      const size_t bytes = static_cast<size_t>((w.source + 7) / 8);
      std::vector<unsigned char> block(bytes + 1);
      unsigned char* row = block.data() + 1;
      for (size_t i = 0; i < bytes; ++i) {
        row[i] = fill == 0   ? static_cast<unsigned char>(random())
                 : fill == 1 ? 0
                 : fill == 2 ? 0xFF
                             : static_cast<unsigned char>(i / 9 % 2 ? 0xFF : 0);
      }
      auto bit = [&](uint64_t x) { return row[x / 8] >> (7 - x % 8) & 1u; };
      const std::vector<ColumnSpan> spans = Spans(w.source, w.target);
      // The second level above the first and below it.
      for (const auto& [level0, level1] :
           {std::pair<uint64_t, uint64_t>{3, 1017},
            std::pair<uint64_t, uint64_t>{1020, 0}}) {
        const std::vector<uint64_t> expected =
            AreaSums(w.source, w.target,
                     [&](uint64_t x) { return bit(x) ? level1 : level0; });
        for (KernelForms forms : FormsHere()) {
          SCOPED_TRACE(testing::Message()
                       << "forms " << static_cast<int>(forms) << ", levels "
                       << level0 << ", " << level1);
          LimitKernelForms(forms);
          std::vector<uint64_t> levels(w.target, 12345);
          const OneBitSums sums{spans.data(), static_cast<int32_t>(w.target),
                                w.source,     w.target,
                                level0,       level1,
                                levels.data()};
          OneBitRowLevels(row, sums);
          EXPECT_EQ(expected, levels);
        }
      }
    }
  }
}

// 16-bit pixels, little-endian, each through its level in a table of
// 65536: noise, a few values in runs, and the table's two ends.
TEST_F(ScalerKernelsTest, SixteenBitRowsSumAsTheirPixels) {
  std::mt19937 random(16);
  std::vector<uint16_t> table(65536);
  for (uint16_t& level : table)
    level = static_cast<uint16_t>(random());
  table[0] = 0;
  table[65535] = 65535;
  for (const Widths& w : kWidths) {
    for (int fill = 0; fill < 3; ++fill) {
      SCOPED_TRACE(testing::Message() << w.source << " -> " << w.target
                                      << " columns, fill " << fill);
      std::vector<unsigned> pixels(w.source);
      unsigned value = 0;
      for (unsigned& pixel : pixels) {
        if (fill == 0 || random() % 5 == 0)
          value = random() & 0xFFFF;
        pixel = fill == 2 ? (random() % 2 ? 65535 : 0) : value;
      }
      // In a block of exactly its size at an odd address.
      std::vector<unsigned char> block(2 * w.source + 1);
      unsigned char* row = block.data() + 1;
      for (size_t x = 0; x < w.source; ++x) {
        row[2 * x] = static_cast<unsigned char>(pixels[x]);
        row[2 * x + 1] = static_cast<unsigned char>(pixels[x] >> 8);
      }
      const std::vector<ColumnSpan> spans = Spans(w.source, w.target);
      std::vector<uint64_t> levels(w.target, 12345);
      const IndexSums sums{spans.data(), static_cast<int32_t>(w.target),
                           w.source,     w.target,
                           16,           nullptr,
                           nullptr,      table.data(),
                           levels.data()};
      IndexRowLevels(row, sums);
      EXPECT_EQ(AreaSums(w.source, w.target,
                         [&](uint64_t x) { return table[pixels[x]]; }),
                levels);
    }
  }
}

// 16-bit pixels of 5-5-5 and 5-6-5 channels, levels as a bitmap's (red and
// blue once, green twice, each channel widened to 8 bits): by channel in
// every form alike, as through the whole table; a table that is no sum of
// channels is not taken for one.
TEST_F(ScalerKernelsTest, SixteenBitChannelsSumAsTheTable) {
  std::mt19937 random(565);
  auto widen = [](uint32_t v, int bits) {
    return v * 255 / ((1u << bits) - 1);
  };
  for (int green_bits : {5, 6}) {
    std::vector<uint16_t> table(65536);
    for (uint32_t value = 0; value < 65536; ++value) {
      const int red_shift = 5 + green_bits;
      table[value] = static_cast<uint16_t>(
          widen(value >> red_shift & 31, 5) +
          2 * widen(value >> 5 & ((1u << green_bits) - 1), green_bits) +
          widen(value & 31, 5));
    }
    WordFields fields;
    ASSERT_TRUE(MakeWordFields(table.data(), &fields));
    EXPECT_EQ(green_bits, fields.green_bits);
    for (const Widths& w : kWidths) {
      SCOPED_TRACE(testing::Message() << green_bits << " green bits, "
                                      << w.source << " -> " << w.target);
      // In a block of exactly its size at an odd address.
      std::vector<unsigned char> block(2 * w.source + 1);
      unsigned char* row = block.data() + 1;
      std::vector<unsigned> pixels(w.source);
      for (size_t x = 0; x < w.source; ++x) {
        pixels[x] = random() & 0xFFFF;
        row[2 * x] = static_cast<unsigned char>(pixels[x]);
        row[2 * x + 1] = static_cast<unsigned char>(pixels[x] >> 8);
      }
      const std::vector<ColumnSpan> spans = Spans(w.source, w.target);
      const std::vector<uint64_t> expected = AreaSums(
          w.source, w.target, [&](uint64_t x) { return table[pixels[x]]; });
      for (KernelForms forms : FormsHere()) {
        SCOPED_TRACE(testing::Message() << "forms " << static_cast<int>(forms));
        LimitKernelForms(forms);
        std::vector<uint64_t> levels(w.target, 12345);
        IndexSums sums{spans.data(), static_cast<int32_t>(w.target),
                       w.source,     w.target,
                       16,           nullptr,
                       nullptr,      table.data(),
                       levels.data()};
        sums.word_fields = &fields;
        IndexRowLevels(row, sums);
        EXPECT_EQ(expected, levels);
      }
    }
    // One level off, and the top bit of a 5-5-5 pixel counting.
    std::vector<uint16_t> off = table;
    off[12345] += 1;
    EXPECT_FALSE(MakeWordFields(off.data(), &fields));
    if (green_bits == 5) {
      std::vector<uint16_t> top = table;
      for (uint32_t value = 0x8000; value < 65536; ++value)
        top[value] = static_cast<uint16_t>(top[value] + 1);
      EXPECT_FALSE(MakeWordFields(top.data(), &fields));
    }
  }
}

}  // namespace
}  // namespace brassfinch
