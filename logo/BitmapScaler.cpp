#include "logo/BitmapScaler.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define BRASSFINCH_SCALER_SSE2 1
#endif

namespace brassfinch {
namespace {

// Whole rows are summed in 16 bits: this many of them cannot overflow.
constexpr int32_t kMaxWholeRows = 65535 / 255;
// Whole rows are added this many at a time where the data allows.
constexpr uint64_t kGroupRows = 8;

// Whole-row sums are kept in blocks of 16 bytes' worth, the sums for the
// even bytes of the block first and those for the odd bytes after them, so
// that bytes widen to 16 bits with a mask and a shift.
inline size_t WholeIndex(size_t byte) {
  return (byte & ~size_t{15}) | (byte & 1) << 3 | (byte & 15) >> 1;
}

#if BRASSFINCH_SCALER_SSE2
// The sums of 16 bytes from each of kRows rows, `stride` apart, as 16-bit
// lanes: `lanes` is the sum of the rows read as 16-bit lanes, which wraps,
// and `odd` the exact sum of the odd bytes. The even bytes' sum is then
// lanes - 256 x odd, exact since it stays below 65536; this takes one
// operation less per row than widening both halves.
template <int kRows>
struct ColumnSums {
  static void Add(const unsigned char* bytes,
                  size_t stride,
                  __m128i* lanes,
                  __m128i* odd) {
    __m128i lanes1, odd1, lanes2, odd2;
    ColumnSums<kRows / 2>::Add(bytes, stride, &lanes1, &odd1);
    ColumnSums<kRows / 2>::Add(bytes + kRows / 2 * stride, stride, &lanes2,
                               &odd2);
    *lanes = _mm_add_epi16(lanes1, lanes2);
    *odd = _mm_add_epi16(odd1, odd2);
  }
};

template <>
struct ColumnSums<1> {
  static void Add(const unsigned char* bytes,
                  size_t,
                  __m128i* lanes,
                  __m128i* odd) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    *lanes = v;
    *odd = _mm_srli_epi16(v, 8);
  }
};
#endif

// Adds the bytes of kRows rows (a power of 2), `stride` apart, to the
// whole-row sums.
template <int kRows>
void AddBytes(uint16_t* sums,
              const unsigned char* bytes,
              size_t stride,
              size_t size) {
  size_t i = 0;
#if BRASSFINCH_SCALER_SSE2
  for (; i + 16 <= size; i += 16) {
    __m128i lanes, odd;
    ColumnSums<kRows>::Add(bytes + i, stride, &lanes, &odd);
    const __m128i even = _mm_sub_epi16(lanes, _mm_slli_epi16(odd, 8));
    __m128i* s = reinterpret_cast<__m128i*>(sums + i);
    _mm_storeu_si128(s, _mm_add_epi16(_mm_loadu_si128(s), even));
    _mm_storeu_si128(s + 1, _mm_add_epi16(_mm_loadu_si128(s + 1), odd));
  }
#endif
  for (; i < size; ++i) {
    unsigned sum = sums[WholeIndex(i)];
    for (int k = 0; k < kRows; ++k)
      sum += bytes[i + k * stride];
    sums[WholeIndex(i)] = static_cast<uint16_t>(sum);
  }
}

#if BRASSFINCH_SCALER_SSE2
// out[0..7] += the eight unsigned 16-bit values times the 16-bit weight,
// in 32 bits.
inline void AddProducts(__m128i* out, __m128i values, __m128i weight) {
  const __m128i low = _mm_mullo_epi16(values, weight);
  const __m128i high = _mm_mulhi_epu16(values, weight);
  _mm_storeu_si128(
      out, _mm_add_epi32(_mm_loadu_si128(out), _mm_unpacklo_epi16(low, high)));
  _mm_storeu_si128(out + 1, _mm_add_epi32(_mm_loadu_si128(out + 1),
                                          _mm_unpackhi_epi16(low, high)));
}
#endif

// sums[i] += weight * bytes[i], weight at most 65535.
void AddWeightedBytes(uint32_t* sums,
                      const unsigned char* bytes,
                      size_t count,
                      uint32_t weight) {
  size_t i = 0;
#if BRASSFINCH_SCALER_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
  for (; i + 16 <= count; i += 16) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    __m128i* s = reinterpret_cast<__m128i*>(sums + i);
    AddProducts(s, _mm_unpacklo_epi8(v, zero), w);
    AddProducts(s + 2, _mm_unpackhi_epi8(v, zero), w);
  }
#endif
  for (; i < count; ++i)
    sums[i] += weight * bytes[i];
}

}  // namespace

BitmapScaler::BitmapScaler() = default;
BitmapScaler::~BitmapScaler() = default;

int BitmapScaler::Start(int32_t source_width,
                        int32_t source_height,
                        int32_t target_width,
                        int32_t target_height,
                        int pixel_bytes) {
  source_width_ = std::clamp(source_width, 1, 65535);
  one_bit_row_.reset();
  source_height_ = std::clamp(source_height, 1, 65535);
  target_width_ = std::clamp(target_width, 1, kMaxTargetWidth);
  target_height_ = std::clamp(target_height, 1, kMaxTargetHeight);
  pixel_bytes_ = pixel_bytes == 4 ? 4 : 3;
  position_ = 0;
  rows_done_ = 0;
  whole_rows_ = 0;
  have_pixel_rows_ = false;
  std::memset(run_sums_, 0, sizeof(run_sums_));
  sum_count_ = static_cast<size_t>(source_width_) * pixel_bytes_;
  // Whole-row sums come in blocks of 16.
  whole_count_ = (sum_count_ + 15) & ~size_t{15};
  whole_sums_.reset(new (std::nothrow) uint16_t[whole_count_]);
  weighted_sums_.reset(new (std::nothrow) uint32_t[sum_count_]);
  if (!sums_)
    sums_.reset(new (std::nothrow)
                    uint64_t[kMaxTargetWidth * kMaxTargetHeight]);
  if (!whole_sums_ || !weighted_sums_ || !sums_) {
    whole_sums_.reset();
    weighted_sums_.reset();
    return 0;
  }
  std::memset(whole_sums_.get(), 0, whole_count_ * sizeof(uint16_t));
  std::memset(weighted_sums_.get(), 0, sum_count_ * sizeof(uint32_t));
  // Source pixel i spans [i * target_width, (i + 1) * target_width) and
  // target pixel j spans [j * source_width, (j + 1) * source_width).
  const uint64_t source = static_cast<uint64_t>(source_width_);
  const uint64_t target = static_cast<uint64_t>(target_width_);
  for (int32_t j = 0; j < target_width_; ++j) {
    const uint64_t start = j * source;
    const uint64_t end = start + source;
    ColumnSpan& span = spans_[j];
    span.first = static_cast<size_t>(start / target);
    span.last = static_cast<size_t>((end - 1) / target);
    span.first_weight = (span.first + 1) * target - start;
    span.last_weight = end - span.last * target;
  }
  return 1;
}

void BitmapScaler::AddRows(const unsigned char* pixels,
                           size_t stride,
                           int32_t count) {
  if (!weighted_sums_ || count <= 0)
    return;
  if (stride == 0) {
    AddEqualRows(pixels, count);
    return;
  }
  const uint64_t total = static_cast<uint64_t>(source_height_) * target_height_;
  const uint64_t height = static_cast<uint64_t>(target_height_);
  while (count > 0 && position_ < total) {
    const uint64_t row_end =
        static_cast<uint64_t>(rows_done_ + 1) * source_height_;
    // Rows that lie whole in the current target row go in together, a few
    // at a time; a row across its end is split.
    const uint64_t whole = (row_end - position_) / height;
    if (whole == 0) {
      AddEqualRows(pixels, 1);
      pixels += stride;
      --count;
      continue;
    }
    const int32_t group = static_cast<int32_t>(
        std::min<uint64_t>({whole, static_cast<uint64_t>(count), kGroupRows}));
    AddWholeRows(pixels, stride, group);
    pixels += stride * group;
    count -= group;
    position_ += height * group;
    if (position_ == row_end)
      FinishRow();
  }
}

void BitmapScaler::SetPalette(const unsigned char (&palette)[256][3]) {
  index_bits_ = 0;
  for (int i = 0; i < 256; ++i) {
    const unsigned char* p = palette[i];
    palette_levels_[i] = p[2] + 2u * p[1] + p[0];
  }
}

void BitmapScaler::AddRunRows(const PaletteRun* runs,
                              int32_t run_count,
                              int32_t count) {
  if (!weighted_sums_ || count <= 0)
    return;
  const uint64_t total = static_cast<uint64_t>(source_height_) * target_height_;
  if (position_ >= total)
    return;
  // The row across the target columns once, whatever the number of rows:
  // a run of pixels [a, b) spans [a * target_width, b * target_width), as
  // in Start.
  std::memset(row_levels_, 0, sizeof(row_levels_));
  const uint64_t target = static_cast<uint64_t>(target_width_);
  int32_t x = 0;
  for (int32_t i = 0; i < run_count && x < source_width_; ++i) {
    const int32_t end = std::min(runs[i].end, source_width_);
    if (end <= x)
      continue;
    AddRunLevels(x * target, end * target, palette_levels_[runs[i].index[0]],
                 palette_levels_[runs[i].index[1]]);
    x = end;
  }
  AddRowLevels(count);
}

void BitmapScaler::AddLevelRows(const uint32_t* levels,
                                size_t stride,
                                int32_t count,
                                int32_t span_begin,
                                int32_t span_end,
                                uint32_t outside) {
  if (!weighted_sums_ || count <= 0)
    return;
  const uint64_t source_width = static_cast<uint64_t>(source_width_);
  const uint64_t target_width = static_cast<uint64_t>(target_width_);
  const uint64_t total = static_cast<uint64_t>(source_height_) * target_height_;
  while (count > 0 && position_ < total) {
    // Equal rows go across once.
    const int32_t rows = stride == 0 ? count : 1;
    for (int32_t j = 0; j < target_width_; ++j) {
      const ColumnSpan& span = spans_[j];
      if (span.last < static_cast<size_t>(std::max(span_begin, 0)) ||
          span.first >= static_cast<size_t>(std::max(span_end, 0))) {
        // Every pixel of the column holds the outside level; the weights
        // of a column add up to the source width.
        row_levels_[j] = source_width * outside;
        continue;
      }
      if (span.first == span.last) {
        row_levels_[j] = source_width * levels[span.first];
        continue;
      }
      uint64_t inner = 0;
      for (size_t i = span.first + 1; i < span.last; ++i)
        inner += levels[i];
      row_levels_[j] = span.first_weight * levels[span.first] +
                       span.last_weight * levels[span.last] +
                       target_width * inner;
    }
    AddRowLevels(rows);
    levels += stride;
    count -= rows;
  }
}

void BitmapScaler::SetIndexBits(int bits) {
  index_bits_ = bits;
  const unsigned mask = (1u << bits) - 1;
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned sum = 0;
    for (int shift = 8 - bits; shift >= 0; shift -= bits)
      sum += palette_levels_[byte >> shift & mask];
    byte_levels_[byte] = sum;
  }
}

namespace {

// The number of set bits in `word`, without a call into the run-time
// library where the processor's own instruction cannot be assumed.
inline uint64_t CountOnes(uint64_t word) {
  word -= word >> 1 & 0x5555555555555555u;
  word = (word & 0x3333333333333333u) + (word >> 2 & 0x3333333333333333u);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return word * 0x0101010101010101u >> 56;
}

// Eight bytes from `bytes` as one number, the first byte on top.
inline uint64_t BigEndian64(const unsigned char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return __builtin_bswap64(word);
#else
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i)
    value = value << 8 | bytes[i];
  return value;
#endif
}

// Counts the set bits of a row from its start, for positions asked in
// increasing order, walking the row once: bit 0 is the top bit of the
// first byte. The row must be followed by 8 readable bytes.
template <uint64_t (*kCount)(uint64_t)>
class OnesCursor {
 public:
  explicit OnesCursor(const unsigned char* row) : row_(row) {}
  // The set bits among bits [0, position).
  uint64_t Before(size_t position) {
    const size_t target = position >> 3;
    for (; byte_ + 8 <= target; byte_ += 8) {
      uint64_t word;
      std::memcpy(&word, row_ + byte_, 8);
      ones_ += kCount(word);
    }
    // The rest, fewer than 64 bits, through one load and a shift.
    const unsigned bits = static_cast<unsigned>(position - 8 * byte_);
    const uint64_t word = BigEndian64(row_ + byte_);
    return ones_ + (bits ? kCount(word >> (64 - bits)) : 0);
  }
  uint64_t Bit(size_t position) const {
    return row_[position >> 3] >> (7 - (position & 7)) & 1u;
  }

 private:
  const unsigned char* row_;
  size_t byte_ = 0;  // ones_ counts the bits of the bytes before it
  uint64_t ones_ = 0;
};

}  // namespace

// The summed levels of pixels [first, end) of a row of indices.
uint64_t BitmapScaler::IndexLevels(const unsigned char* row,
                                   size_t first,
                                   size_t end) const {
  const int bits = index_bits_;
  if (bits == 16) {
    const uint16_t* levels = word_levels_;
    uint64_t part[2] = {0, 0};
    size_t x = first;
    for (; x + 2 <= end; x += 2) {
      part[0] += levels[row[2 * x] | row[2 * x + 1] << 8];
      part[1] += levels[row[2 * x + 2] | row[2 * x + 3] << 8];
    }
    for (; x < end; ++x)
      part[0] += levels[row[2 * x] | row[2 * x + 1] << 8];
    return part[0] + part[1];
  }
  // Pixels a byte: 1 << per_byte_shift.
  const int per_byte_shift = bits == 1 ? 3 : bits == 2 ? 2 : bits == 4 ? 1 : 0;
  const size_t in_byte = (size_t{1} << per_byte_shift) - 1;
  const unsigned mask = (1u << bits) - 1;
  auto pixel = [row, bits, mask](size_t x) {
    const size_t bit = x * static_cast<size_t>(bits);
    return row[bit >> 3] >> (8 - bits - static_cast<int>(bit & 7)) & mask;
  };
  uint64_t sum = 0;
  // Pixels up to a byte boundary one by one, then whole bytes.
  for (; first < end && (first & in_byte) != 0; ++first)
    sum += palette_levels_[pixel(first)];
  size_t byte = first >> per_byte_shift;
  const size_t end_byte = end >> per_byte_shift;
  // Four independent sums, so that the look-ups overlap.
  uint64_t part[4] = {0, 0, 0, 0};
  for (; byte + 4 <= end_byte; byte += 4) {
    part[0] += byte_levels_[row[byte]];
    part[1] += byte_levels_[row[byte + 1]];
    part[2] += byte_levels_[row[byte + 2]];
    part[3] += byte_levels_[row[byte + 3]];
  }
  for (; byte < end_byte; ++byte)
    part[0] += byte_levels_[row[byte]];
  sum += part[0] + part[1] + part[2] + part[3];
  for (size_t x = std::max(first, end_byte << per_byte_shift); x < end; ++x)
    sum += palette_levels_[pixel(x)];
  return sum;
}

namespace {

// What a one-bit row needs to be summed across the target columns.
struct OneBitSums {
  const BitmapScaler::ColumnSpan* spans;
  int32_t columns;
  uint64_t source_width;
  uint64_t target_width;
  uint64_t level0;
  uint64_t level1;
  uint64_t* levels;
};

// Two levels: the inner pixels of a column weigh alike, so only the number
// of them that take the second level counts.
template <uint64_t (*kCount)(uint64_t)>
inline void OneBitLevels(const unsigned char* row, const OneBitSums& sums) {
  OnesCursor<kCount> cursor(row);
  const uint64_t level0 = sums.level0, step = sums.level1 - sums.level0;
  for (int32_t j = 0; j < sums.columns; ++j) {
    const BitmapScaler::ColumnSpan& span = sums.spans[j];
    // Chosen by arithmetic (wrapping when the second level is lower): the
    // bits of a scan are as good as random.
    const uint64_t first = level0 + cursor.Bit(span.first) * step;
    if (span.first == span.last) {
      sums.levels[j] = sums.source_width * first;
      continue;
    }
    const uint64_t last = level0 + cursor.Bit(span.last) * step;
    const uint64_t inner = span.last - span.first - 1;
    // Asked in increasing order, as the cursor needs.
    uint64_t ones = 0;
    if (inner) {
      const uint64_t before = cursor.Before(span.first + 1);
      ones = cursor.Before(span.last) - before;
    }
    sums.levels[j] = span.first_weight * first + span.last_weight * last +
                     sums.target_width * (level0 * inner + step * ones);
  }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define BRASSFINCH_SCALER_POPCNT 1
// The processor's own bit count, on processors that have one.
__attribute__((target("popcnt"))) inline uint64_t CountOnesFast(uint64_t word) {
  return static_cast<uint64_t>(__builtin_popcountll(word));
}
__attribute__((target("popcnt"))) void OneBitLevelsFast(
    const unsigned char* row,
    const OneBitSums& sums) {
  OneBitLevels<CountOnesFast>(row, sums);
}
#endif

}  // namespace

void BitmapScaler::OneBitRowLevels(const unsigned char* row) {
  // A copy with room after it for the cursor's loads.
  const size_t bytes = (static_cast<size_t>(source_width_) + 7) / 8;
  std::memcpy(one_bit_row_.get(), row, bytes);
  const OneBitSums sums{spans_,
                        target_width_,
                        static_cast<uint64_t>(source_width_),
                        static_cast<uint64_t>(target_width_),
                        palette_levels_[0],
                        palette_levels_[1],
                        row_levels_};
#if BRASSFINCH_SCALER_POPCNT
  static const bool have_popcount =
      (__builtin_cpu_init(), __builtin_cpu_supports("popcnt"));
  if (have_popcount) {
    OneBitLevelsFast(one_bit_row_.get(), sums);
    return;
  }
#endif
  OneBitLevels<CountOnes>(one_bit_row_.get(), sums);
}

void BitmapScaler::AddIndexRows(const unsigned char* rows,
                                size_t stride,
                                int32_t count,
                                int bits) {
  if (!weighted_sums_ || count <= 0 ||
      (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) ||
      (bits == 16 && !word_levels_))
    return;
  if (bits == 16)
    index_bits_ = 16;
  else if (bits != index_bits_)
    SetIndexBits(bits);
  if (bits == 1 && !one_bit_row_) {
    const size_t bytes = (static_cast<size_t>(source_width_) + 7) / 8 + 8;
    one_bit_row_.reset(new (std::nothrow) unsigned char[bytes]());
    if (!one_bit_row_)
      return;
  }
  const uint64_t source_width = static_cast<uint64_t>(source_width_);
  const uint64_t target_width = static_cast<uint64_t>(target_width_);
  const uint64_t total = static_cast<uint64_t>(source_height_) * target_height_;
  while (count > 0 && position_ < total) {
    const int32_t equal = stride == 0 ? count : 1;
    if (bits == 1) {
      OneBitRowLevels(rows);
      AddRowLevels(equal);
      rows += stride;
      count -= equal;
      continue;
    }
    for (int32_t j = 0; j < target_width_; ++j) {
      const ColumnSpan& span = spans_[j];
      if (span.first == span.last) {
        row_levels_[j] =
            source_width * IndexLevels(rows, span.first, span.first + 1);
        continue;
      }
      row_levels_[j] =
          span.first_weight * IndexLevels(rows, span.first, span.first + 1) +
          span.last_weight * IndexLevels(rows, span.last, span.last + 1) +
          target_width * IndexLevels(rows, span.first + 1, span.last);
    }
    AddRowLevels(equal);
    rows += stride;
    count -= equal;
  }
}

// Adds row_levels_, the levels of one row across the target columns, as
// `count` rows, down the target rows, each piece weighing as much as it is
// long (see AddEqualRows).
void BitmapScaler::AddRowLevels(int32_t count) {
  const uint64_t total = static_cast<uint64_t>(source_height_) * target_height_;
  const uint64_t end = std::min<uint64_t>(
      position_ + static_cast<uint64_t>(count) * target_height_, total);
  while (position_ < end) {
    const uint64_t row_end =
        static_cast<uint64_t>(rows_done_ + 1) * source_height_;
    const uint64_t piece = std::min(end, row_end) - position_;
    for (int32_t j = 0; j < target_width_; ++j)
      run_sums_[j] += piece * row_levels_[j];
    position_ += piece;
    if (position_ == row_end)
      FinishRow();
  }
}

// Adds to row_levels_ a run spanning [begin, end) in the units of Start,
// whose pixels have levels `first` and `second` in turn. A target column
// takes each level times the length of its pixels that lie in the column.
void BitmapScaler::AddRunLevels(uint64_t begin,
                                uint64_t end,
                                unsigned first,
                                unsigned second) {
  const uint64_t source = static_cast<uint64_t>(source_width_);
  const uint64_t pixel = static_cast<uint64_t>(target_width_);
  // The length of the run's first-level pixels in [begin, at): whole
  // pixels passed come in pairs, and a part pixel is a first-level one
  // after an even number of them.
  auto first_length = [begin, pixel](uint64_t at) {
    const uint64_t passed = (at - begin) / pixel;
    const uint64_t part = (at - begin) % pixel;
    return (passed + 1) / 2 * pixel + (passed % 2 ? 0 : part);
  };
  const uint64_t last_column = (end - 1) / source;
  for (uint64_t j = begin / source; j <= last_column; ++j) {
    const uint64_t from = std::max(begin, j * source);
    const uint64_t to = std::min(end, (j + 1) * source);
    const uint64_t length = to - from;
    if (first == second) {
      row_levels_[j] += first * length;
    } else {
      const uint64_t first_part = first_length(to) - first_length(from);
      row_levels_[j] += first * first_part + second * (length - first_part);
    }
  }
}

void BitmapScaler::AddEqualRows(const unsigned char* pixels, int32_t count) {
  // Source row k spans [k * target_height, (k + 1) * target_height) and
  // target row r spans [r * source_height, (r + 1) * source_height); each
  // piece of overlap weighs as much as it is long.
  const uint64_t total = static_cast<uint64_t>(source_height_) * target_height_;
  const uint64_t end = std::min<uint64_t>(
      position_ + static_cast<uint64_t>(count) * target_height_, total);
  while (position_ < end) {
    const uint64_t row_end =
        static_cast<uint64_t>(rows_done_ + 1) * source_height_;
    const uint64_t piece = std::min(end, row_end) - position_;
    // A piece is at most one target row long, so no sum exceeds
    // 255 x source_height.
    if (piece == static_cast<uint64_t>(target_height_)) {
      AddWholeRows(pixels, 0, 1);
    } else {
      have_pixel_rows_ = true;
      AddWeightedBytes(weighted_sums_.get(), pixels, sum_count_,
                       static_cast<uint32_t>(piece));
    }
    position_ += piece;
    if (position_ == row_end)
      FinishRow();
  }
}

void BitmapScaler::AddWholeRows(const unsigned char* pixels,
                                size_t stride,
                                int32_t count) {
  have_pixel_rows_ = true;
  if (whole_rows_ + count > kMaxWholeRows)
    FoldWholeRows();
  whole_rows_ += count;
  uint16_t* sums = whole_sums_.get();
  for (; count >= 8; count -= 8, pixels += 8 * stride)
    AddBytes<8>(sums, pixels, stride, sum_count_);
  for (; count >= 4; count -= 4, pixels += 4 * stride)
    AddBytes<4>(sums, pixels, stride, sum_count_);
  for (; count >= 2; count -= 2, pixels += 2 * stride)
    AddBytes<2>(sums, pixels, stride, sum_count_);
  if (count)
    AddBytes<1>(sums, pixels, stride, sum_count_);
}

void BitmapScaler::FoldWholeRows() {
  const uint32_t weight = static_cast<uint32_t>(target_height_);
  uint32_t* weighted = weighted_sums_.get();
  const uint16_t* whole = whole_sums_.get();
  size_t i = 0;
#if BRASSFINCH_SCALER_SSE2
  const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
  for (; i + 16 <= sum_count_; i += 16) {
    const __m128i* block = reinterpret_cast<const __m128i*>(whole + i);
    const __m128i even = _mm_loadu_si128(block);
    const __m128i odd = _mm_loadu_si128(block + 1);
    // Back in byte order, then times the weight in 32 bits.
    __m128i* out = reinterpret_cast<__m128i*>(weighted + i);
    AddProducts(out, _mm_unpacklo_epi16(even, odd), w);
    AddProducts(out + 2, _mm_unpackhi_epi16(even, odd), w);
  }
#endif
  for (; i < sum_count_; ++i)
    weighted[i] += weight * whole[WholeIndex(i)];
  std::memset(whole_sums_.get(), 0, whole_count_ * sizeof(uint16_t));
  whole_rows_ = 0;
}

// red + 2 x green + blue of one source pixel, summed over the current
// target row with the vertical weights, once the whole rows are folded in.
uint64_t BitmapScaler::Level(size_t pixel) const {
  const uint32_t* w = weighted_sums_.get() + pixel * pixel_bytes_;
  return uint64_t{w[0]} + 2 * uint64_t{w[1]} + w[2];
}

uint64_t BitmapScaler::divisor() const {
  // A target pixel's weights add up to source_width x source_height.
  return static_cast<uint64_t>(source_width_) *
         static_cast<uint64_t>(source_height_) * level_scale_;
}

void BitmapScaler::FinishRow() {
  uint64_t* out = sums_.get() + rows_done_ * kMaxTargetWidth;
  ++rows_done_;
  if (!have_pixel_rows_) {
    // Only rows given as runs or levels: their sums are per target column
    // already.
    std::memcpy(out, run_sums_, sizeof(uint64_t) * target_width_);
    std::memset(run_sums_, 0, sizeof(run_sums_));
    return;
  }
  have_pixel_rows_ = false;
  FoldWholeRows();
  // A target pixel's source pixels are those of its span (see Start).
  const uint64_t source_width = static_cast<uint64_t>(source_width_);
  const uint64_t target_width = static_cast<uint64_t>(target_width_);
  for (int32_t j = 0; j < target_width_; ++j) {
    const ColumnSpan& span = spans_[j];
    uint64_t sum = run_sums_[j];
    if (span.first == span.last) {
      sum += source_width * Level(span.first);
    } else {
      // The two end pixels in part, those between them whole.
      uint64_t inner = 0;
      for (size_t i = span.first + 1; i < span.last; ++i)
        inner += Level(i);
      sum += span.first_weight * Level(span.first) +
             span.last_weight * Level(span.last) + target_width * inner;
    }
    out[j] = sum;
  }
  std::memset(weighted_sums_.get(), 0, sum_count_ * sizeof(uint32_t));
  std::memset(run_sums_, 0, sizeof(run_sums_));
}

}  // namespace brassfinch
