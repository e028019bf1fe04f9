#include "logo/ScalerKernels.h"

#include <algorithm>
#include <cstring>

#if BRASSFINCH_SIMD && \
    (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64))
#include <emmintrin.h>
#define BRASSFINCH_KERNELS_SSE2 1
#endif
#if BRASSFINCH_SIMD && defined(__GNUC__) && \
    (defined(__x86_64__) || defined(__i386__))
#define BRASSFINCH_KERNELS_POPCNT 1
#endif

namespace brassfinch {
namespace {

#if BRASSFINCH_KERNELS_SSE2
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

template <int kRows>
void AddBytes(uint16_t* sums,
              const unsigned char* bytes,
              size_t stride,
              size_t size) {
  size_t i = 0;
#if BRASSFINCH_KERNELS_SSE2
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

// Two levels: the inner pixels of a column weigh alike, so only the number
// of them that take the second level counts.
template <uint64_t (*kCount)(uint64_t)>
inline void OneBitLevels(const unsigned char* row, const OneBitSums& sums) {
  OnesCursor<kCount> cursor(row);
  const uint64_t level0 = sums.level0, step = sums.level1 - sums.level0;
  for (int32_t j = 0; j < sums.columns; ++j) {
    const ColumnSpan& span = sums.spans[j];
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

#if BRASSFINCH_KERNELS_POPCNT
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

void AddByteRows(uint16_t* sums,
                 const unsigned char* bytes,
                 size_t stride,
                 int rows,
                 size_t size) {
  switch (rows) {
    case 8:
      AddBytes<8>(sums, bytes, stride, size);
      break;
    case 4:
      AddBytes<4>(sums, bytes, stride, size);
      break;
    case 2:
      AddBytes<2>(sums, bytes, stride, size);
      break;
    default:
      AddBytes<1>(sums, bytes, stride, size);
      break;
  }
}

void AddWeightedBytes(uint32_t* sums,
                      const unsigned char* bytes,
                      size_t count,
                      uint32_t weight) {
  size_t i = 0;
#if BRASSFINCH_KERNELS_SSE2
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

void FoldWholeSums(uint32_t* weighted,
                   const uint16_t* whole,
                   size_t count,
                   uint32_t weight) {
  size_t i = 0;
#if BRASSFINCH_KERNELS_SSE2
  const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
  for (; i + 16 <= count; i += 16) {
    const __m128i* block = reinterpret_cast<const __m128i*>(whole + i);
    const __m128i even = _mm_loadu_si128(block);
    const __m128i odd = _mm_loadu_si128(block + 1);
    // Back in byte order, then times the weight in 32 bits.
    __m128i* out = reinterpret_cast<__m128i*>(weighted + i);
    AddProducts(out, _mm_unpacklo_epi16(even, odd), w);
    AddProducts(out + 2, _mm_unpackhi_epi16(even, odd), w);
  }
#endif
  for (; i < count; ++i)
    weighted[i] += weight * whole[WholeIndex(i)];
}

// Table look-ups gain nothing from vectors: at -O3 GCC would turn these
// loops into emulated gathers, slower than the plain loads.
#if defined(__GNUC__) && !defined(__clang__)
#define BRASSFINCH_NO_VECTORS __attribute__((optimize("no-tree-vectorize")))
#else
#define BRASSFINCH_NO_VECTORS
#endif

BRASSFINCH_NO_VECTORS uint64_t SumWordLevels(const uint16_t* table,
                                             const unsigned char* row,
                                             size_t begin,
                                             size_t end) {
  uint64_t part[2] = {0, 0};
  size_t x = begin;
  for (; x + 2 <= end; x += 2) {
    uint16_t words[2];
    std::memcpy(words, row + 2 * x, 4);
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    words[0] = __builtin_bswap16(words[0]);
    words[1] = __builtin_bswap16(words[1]);
#endif
    part[0] += table[words[0]];
    part[1] += table[words[1]];
  }
  for (; x < end; ++x)
    part[0] += table[row[2 * x] | row[2 * x + 1] << 8];
  return part[0] + part[1];
}

namespace {

// IndexRowLevels for one depth: per column its two end pixels in part and
// those between them whole, the whole bytes among them through the byte
// table.
template <int kBits>
BRASSFINCH_NO_VECTORS void IndexLevelsOf(const unsigned char* row,
                                         const IndexSums& sums) {
  auto pixel = [row, &sums](size_t x) -> uint64_t {
    if constexpr (kBits == 16) {
      return sums.word_levels[row[2 * x] | row[2 * x + 1] << 8];
    } else if constexpr (kBits == 8) {
      return sums.index_levels[row[x]];
    } else {
      const size_t bit = x * kBits;
      return sums.index_levels[row[bit >> 3] >>
                                   (8 - kBits - static_cast<int>(bit & 7)) &
                               ((1u << kBits) - 1)];
    }
  };
  // The summed levels of pixels [first, end).
  auto span_sum = [&](size_t first, size_t end) {
    if constexpr (kBits == 16) {
      return SumWordLevels(sums.word_levels, row, first, end);
    } else {
      constexpr size_t kPerByte = 8 / kBits;
      uint64_t sum = 0;
      for (; first < end && first % kPerByte != 0; ++first)
        sum += pixel(first);
      const size_t end_byte = end / kPerByte;
      size_t byte = first / kPerByte;
      uint64_t part[4] = {0, 0, 0, 0};
      for (; byte + 4 <= end_byte; byte += 4) {
        part[0] += sums.byte_levels[row[byte]];
        part[1] += sums.byte_levels[row[byte + 1]];
        part[2] += sums.byte_levels[row[byte + 2]];
        part[3] += sums.byte_levels[row[byte + 3]];
      }
      for (; byte < end_byte; ++byte)
        part[0] += sums.byte_levels[row[byte]];
      sum += part[0] + part[1] + part[2] + part[3];
      for (size_t x = std::max(first, end_byte * kPerByte); x < end; ++x)
        sum += pixel(x);
      return sum;
    }
  };
  for (int32_t j = 0; j < sums.columns; ++j) {
    const ColumnSpan& span = sums.spans[j];
    if (span.first == span.last) {
      sums.levels[j] = sums.source_width * pixel(span.first);
      continue;
    }
    sums.levels[j] = span.first_weight * pixel(span.first) +
                     span.last_weight * pixel(span.last) +
                     sums.target_width * span_sum(span.first + 1, span.last);
  }
}

}  // namespace

void IndexRowLevels(const unsigned char* row, const IndexSums& sums) {
  switch (sums.bits) {
    case 2:
      IndexLevelsOf<2>(row, sums);
      break;
    case 4:
      IndexLevelsOf<4>(row, sums);
      break;
    case 8:
      IndexLevelsOf<8>(row, sums);
      break;
    default:
      IndexLevelsOf<16>(row, sums);
      break;
  }
}

void OneBitRowLevels(const unsigned char* row, const OneBitSums& sums) {
#if BRASSFINCH_KERNELS_POPCNT
  static const bool have_popcount =
      (__builtin_cpu_init(), __builtin_cpu_supports("popcnt"));
  if (have_popcount) {
    OneBitLevelsFast(row, sums);
    return;
  }
#endif
  OneBitLevels<CountOnes>(row, sums);
}

}  // namespace brassfinch
