#include "logo/ScalerKernels.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>
#include <utility>

#if BRASSFINCH_SIMD && \
    (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64))
#include <emmintrin.h>
#define BRASSFINCH_KERNELS_SSE2 1
#endif
#if BRASSFINCH_SIMD && defined(__GNUC__) && \
    (defined(__x86_64__) || defined(__i386__))
#define BRASSFINCH_KERNELS_POPCNT 1
#endif
// Forms for AVX2 and AVX-512, each in functions of its own target, chosen at
// run time. On Windows only where the build makes every aligned vector
// move unaligned (see CMakeLists.txt): the stack there is aligned to 16
// bytes only, less than the 32- and 64-byte values such functions may
// spill.
#if BRASSFINCH_SIMD && defined(__GNUC__) && defined(__x86_64__) && \
    (!defined(_WIN32) || BRASSFINCH_UNALIGNED_VECTOR_MOVES)
#include <immintrin.h>
#define BRASSFINCH_KERNELS_AVX 1
#define BRASSFINCH_AVX512 \
  "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vpopcntdq,bmi2"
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

// Small helpers of the kernels, put in whole into each caller, so that a
// caller built for a processor's own instructions uses them there too.
#if defined(__GNUC__)
#define BRASSFINCH_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define BRASSFINCH_ALWAYS_INLINE inline
#endif

// The number of set bits in `word`, without a call into the run-time
// library where the processor's own instruction cannot be assumed.
struct PlainCount {
  static BRASSFINCH_ALWAYS_INLINE uint64_t Ones(uint64_t word) {
    word -= word >> 1 & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + (word >> 2 & 0x3333333333333333u);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return word * 0x0101010101010101u >> 56;
  }
};

#if BRASSFINCH_KERNELS_POPCNT
// The processor's own bit count: only in callers built for it.
struct ProcessorCount {
  static BRASSFINCH_ALWAYS_INLINE uint64_t Ones(uint64_t word) {
    return static_cast<uint64_t>(__builtin_popcountll(word));
  }
};
#endif

// Eight bytes from `bytes` as one number, the first byte on top.
BRASSFINCH_ALWAYS_INLINE uint64_t BigEndian64(const unsigned char* bytes) {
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

// The eight bytes of a row from `byte` on, as BigEndian64 gives them. In
// the row's last word (kEnd) only those before its `size` bytes are read,
// the others taken as 0.
template <bool kEnd>
BRASSFINCH_ALWAYS_INLINE uint64_t RowWord(const unsigned char* row,
                                          size_t byte,
                                          size_t size) {
  if (!kEnd || byte + 8 <= size)
    return BigEndian64(row + byte);
  unsigned char end[8] = {};
  std::memcpy(end, row + byte, size - byte);
  return BigEndian64(end);
}

// The set bits among bits [begin, end) of a row of `size` bytes, begin <
// end: bit 0 is the top bit of the first byte. The words in between are
// counted whole, in any byte order; the two end words, turned to put the
// first bit on top, are shifted to the bits inside. Without kEnd the words
// must lie in the row.
template <typename Count, bool kEnd>
BRASSFINCH_ALWAYS_INLINE uint64_t
OnesBetween(const unsigned char* row, size_t size, size_t begin, size_t end) {
  size_t word = begin / 64;
  const size_t last = (end - 1) / 64;
  const uint64_t head = RowWord<kEnd>(row, 8 * word, size) << (begin % 64);
  if (word == last)
    return Count::Ones(head >> (64 - (end - begin)));
  uint64_t ones = Count::Ones(head);
  for (++word; word < last; ++word) {
    uint64_t whole;
    std::memcpy(&whole, row + 8 * word, 8);
    ones += Count::Ones(whole);
  }
  return ones + Count::Ones(RowWord<kEnd>(row, 8 * last, size) >>
                            (64 * last + 64 - end));
}

BRASSFINCH_ALWAYS_INLINE uint64_t BitAt(const unsigned char* row,
                                        size_t position) {
  return row[position >> 3] >> (7 - (position & 7)) & 1u;
}

// Two levels: the inner pixels of a column weigh alike, so only the number
// of them that take the second level counts.
template <typename Count>
BRASSFINCH_ALWAYS_INLINE void OneBitLevels(const unsigned char* row,
                                           const OneBitSums& sums) {
  const uint64_t level0 = sums.level0, step = sums.level1 - sums.level0;
  const size_t size = static_cast<size_t>((sums.source_width + 7) / 8);
  auto column = [&](int32_t j, auto end) {
    const ColumnSpan& span = sums.spans[j];
    // Chosen by arithmetic (wrapping when the second level is lower): the
    // bits of a scan are as good as random.
    const uint64_t first = level0 + BitAt(row, span.first) * step;
    if (span.first == span.last) {
      sums.levels[j] = sums.source_width * first;
      return;
    }
    const uint64_t last = level0 + BitAt(row, span.last) * step;
    const uint64_t inner = span.last - span.first - 1;
    const uint64_t ones = inner ? OnesBetween<Count, decltype(end)::value>(
                                      row, size, span.first + 1, span.last)
                                : 0;
    sums.levels[j] = span.first_weight * first + span.last_weight * last +
                     sums.target_width * (level0 * inner + step * ones);
  };
  // The columns whose words all lie in the row, then those at its end.
  int32_t inside = sums.columns;
  while (inside > 0 && sums.spans[inside - 1].last / 64 * 8 + 8 > size)
    --inside;
  for (int32_t j = 0; j < inside; ++j)
    column(j, std::false_type());
  for (int32_t j = inside; j < sums.columns; ++j)
    column(j, std::true_type());
}

#if BRASSFINCH_KERNELS_POPCNT
__attribute__((target("popcnt"))) void OneBitLevelsFast(
    const unsigned char* row,
    const OneBitSums& sums) {
  OneBitLevels<ProcessorCount>(row, sums);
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
  uint64_t part[4] = {0, 0, 0, 0};
  size_t x = begin;
  // Two pixels a load, four a round, each through the table into a sum of
  // its own.
  for (; x + 4 <= end; x += 4) {
    uint32_t pair[2];
    std::memcpy(pair, row + 2 * x, 8);
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    pair[0] = __builtin_bswap32(pair[0]);  // the first byte lowest, as stored
    pair[1] = __builtin_bswap32(pair[1]);
#endif
    part[0] += table[pair[0] & 0xFFFF];
    part[1] += table[pair[0] >> 16];
    part[2] += table[pair[1] & 0xFFFF];
    part[3] += table[pair[1] >> 16];
  }
  for (; x < end; ++x)
    part[0] += table[row[2 * x] | row[2 * x + 1] << 8];
  return part[0] + part[1] + part[2] + part[3];
}

namespace {

#if BRASSFINCH_KERNELS_AVX
// AVX-512: 32 pixels at a time, each channel's level looked up with a
// word permute (its table in one register, or two for six bits), which
// reads only the index's low bits, so the channels need no masks. The
// levels, at most 1020, are summed in pairs into 32-bit lanes. The last
// pixels, fewer than 32, are loaded masked: a pixel of 0 has level 0.
__attribute__((target(BRASSFINCH_AVX512))) uint64_t SumWordFields512(
    const WordFields& fields,
    const unsigned char* row,
    size_t begin,
    size_t end) {
  const __m512i red = _mm512_loadu_si512(fields.red);
  const __m512i green_low = _mm512_loadu_si512(fields.green);
  const __m512i green_high = _mm512_loadu_si512(fields.green + 32);
  const __m512i blue = _mm512_loadu_si512(fields.blue);
  const __m512i ones = _mm512_set1_epi16(1);
  const bool six = fields.green_bits == 6;
  __m512i sum = _mm512_setzero_si512();
  for (size_t x = begin; x < end; x += 32) {
    const __mmask32 in = end - x >= 32
                             ? ~__mmask32{0}
                             : _bzhi_u32(~0u, static_cast<unsigned>(end - x));
    const __m512i pixels = _mm512_maskz_loadu_epi16(in, row + 2 * x);
    const __m512i green_index = _mm512_srli_epi16(pixels, 5);
    const __m512i levels = _mm512_add_epi16(
        _mm512_add_epi16(_mm512_permutexvar_epi16(
                             _mm512_srli_epi16(pixels, six ? 11 : 10), red),
                         _mm512_permutexvar_epi16(pixels, blue)),
        six ? _mm512_permutex2var_epi16(green_low, green_index, green_high)
            : _mm512_permutexvar_epi16(green_index, green_low));
    sum = _mm512_add_epi32(sum, _mm512_madd_epi16(levels, ones));
  }
  // (The masked forms keep clear of GCC 12's false warnings about the
  // undefined vectors of the unmasked ones.)
  const __m256i quarter =
      _mm256_add_epi32(_mm512_maskz_extracti64x4_epi64(0xF, sum, 0),
                       _mm512_maskz_extracti64x4_epi64(0xF, sum, 1));
  uint32_t lanes[4];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes),
                   _mm_add_epi32(_mm256_castsi256_si128(quarter),
                                 _mm256_extracti128_si256(quarter, 1)));
  return uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
}
#endif

// IndexRowLevels for 16-bit pixels: per column its two end pixels in part
// and those between them whole.
BRASSFINCH_NO_VECTORS void WordLevels(const unsigned char* row,
                                      const IndexSums& sums) {
#if BRASSFINCH_KERNELS_AVX
  const bool by_fields =
      sums.word_fields && ChosenKernelForms() >= KernelForms::kAvx512;
#else
  const bool by_fields = false;
#endif
  auto span_sum = [row, &sums, by_fields](size_t begin, size_t end) {
#if BRASSFINCH_KERNELS_AVX
    if (by_fields)
      return SumWordFields512(*sums.word_fields, row, begin, end);
#else
    (void)by_fields;
#endif
    return SumWordLevels(sums.word_levels, row, begin, end);
  };
  auto pixel = [row, &sums](size_t x) -> uint64_t {
    return sums.word_levels[row[2 * x] | row[2 * x + 1] << 8];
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

// Whole bytes of a row, [begin, end), whose summed levels a column needs.
struct ByteRange {
  size_t begin;
  size_t end;
};

// Sums the levels of the bytes of each of `count` ranges of `row_count`
// rows, `stride` bytes apart, into out[k]: one function per form.
using SumRangesFunction = void (*)(const ByteLevels& table,
                                   const unsigned char* rows,
                                   size_t stride,
                                   int32_t row_count,
                                   const ByteRange* ranges,
                                   int count,
                                   uint64_t* out);

BRASSFINCH_NO_VECTORS void SumRangesPlain(const ByteLevels& table,
                                          const unsigned char* rows,
                                          size_t stride,
                                          int32_t row_count,
                                          const ByteRange* ranges,
                                          int count,
                                          uint64_t* out) {
  for (int k = 0; k < count; ++k) {
    uint64_t part[4] = {0, 0, 0, 0};
    const unsigned char* row = rows;
    for (int32_t r = 0; r < row_count; ++r, row += stride) {
      size_t byte = ranges[k].begin;
      const size_t end = ranges[k].end;
      for (; byte + 4 <= end; byte += 4) {
        part[0] += table.levels[row[byte]];
        part[1] += table.levels[row[byte + 1]];
        part[2] += table.levels[row[byte + 2]];
        part[3] += table.levels[row[byte + 3]];
      }
      for (; byte < end; ++byte)
        part[0] += table.levels[row[byte]];
    }
    out[k] = part[0] + part[1] + part[2] + part[3];
  }
}

#if BRASSFINCH_KERNELS_AVX
// The vector forms keep their sums in named variables, one a plane: GCC
// keeps an array of vectors in memory, a store and a load each turn.

// AVX-512: 64 bytes at a time, each byte's level looked up one byte of the
// level at a time with two byte permutes (the table's halves of 128), the
// looked-up bytes summed eight at a time. A range's ends are loaded with a
// mask, which reads nothing past them.
struct Plane512 {
  __m512i low[2], high[2];  // the plane's bytes for values 0-127, 128-255
};

__attribute__((target(BRASSFINCH_AVX512), always_inline)) inline __m512i
AddPlane512(__m512i sum,
            const Plane512& plane,
            __m512i bytes,
            __mmask64 low,
            __mmask64 high) {
  const __m512i levels = _mm512_or_si512(
      _mm512_maskz_permutex2var_epi8(low, plane.low[0], bytes, plane.low[1]),
      _mm512_maskz_permutex2var_epi8(high, plane.high[0], bytes,
                                     plane.high[1]));
  return _mm512_add_epi64(sum, _mm512_sad_epu8(levels, _mm512_setzero_si512()));
}

template <int kPlanes>
__attribute__((target(BRASSFINCH_AVX512))) void SumRanges512(
    const ByteLevels& table,
    const unsigned char* rows,
    size_t stride,
    int32_t row_count,
    const ByteRange* ranges,
    int count,
    uint64_t* out) {
  Plane512 planes[4];
  for (int p = 0; p < kPlanes; ++p) {
    for (int h = 0; h < 2; ++h) {
      planes[p].low[h] = _mm512_loadu_si512(table.planes[p] + 64 * h);
      planes[p].high[h] = _mm512_loadu_si512(table.planes[p] + 128 + 64 * h);
    }
  }
  for (int k = 0; k < count; ++k) {
    __m512i sum0 = _mm512_setzero_si512(), sum1 = sum0, sum2 = sum0,
            sum3 = sum0;
    const unsigned char* row = rows;
    for (int32_t r = 0; r < row_count; ++r, row += stride) {
      for (size_t byte = ranges[k].begin; byte < ranges[k].end; byte += 64) {
        const size_t left = ranges[k].end - byte;
        const __mmask64 in = _bzhi_u64(
            ~uint64_t{0}, static_cast<unsigned>(std::min<size_t>(left, 64)));
        const __m512i bytes = _mm512_maskz_loadu_epi8(in, row + byte);
        const __mmask64 top = _mm512_movepi8_mask(bytes);
        const __mmask64 low = in & ~top, high = in & top;
        sum0 = AddPlane512(sum0, planes[0], bytes, low, high);
        if constexpr (kPlanes > 1)
          sum1 = AddPlane512(sum1, planes[1], bytes, low, high);
        if constexpr (kPlanes > 2)
          sum2 = AddPlane512(sum2, planes[2], bytes, low, high);
        if constexpr (kPlanes > 3)
          sum3 = AddPlane512(sum3, planes[3], bytes, low, high);
      }
    }
    // (The masked forms keep clear of GCC 12's false warnings about the
    // undefined vectors of the unmasked ones.)
    const __m512i total = _mm512_add_epi64(
        _mm512_add_epi64(sum0, _mm512_maskz_slli_epi64(0xFF, sum1, 8)),
        _mm512_add_epi64(_mm512_maskz_slli_epi64(0xFF, sum2, 16),
                         _mm512_maskz_slli_epi64(0xFF, sum3, 24)));
    const __m256i quarter =
        _mm256_add_epi64(_mm512_maskz_extracti64x4_epi64(0xF, total, 0),
                         _mm512_maskz_extracti64x4_epi64(0xF, total, 1));
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(quarter),
                                       _mm256_extracti128_si256(quarter, 1));
    out[k] = static_cast<uint64_t>(
        _mm_cvtsi128_si64(_mm_add_epi64(half, _mm_unpackhi_epi64(half, half))));
  }
}

// AVX2, for 4-bit indices: 32 bytes at a time, each half byte's level
// looked up one byte of the level at a time with a byte shuffle (the 16
// levels in each half of the vector), summed eight at a time. The last
// bytes of a range, fewer than 32, through the plain table.
__attribute__((target("avx2"), always_inline)) inline __m256i
AddPlane256(__m256i sum, __m256i levels16, __m256i right, __m256i left) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_add_epi64(
      sum, _mm256_add_epi64(
               _mm256_sad_epu8(_mm256_shuffle_epi8(levels16, right), zero),
               _mm256_sad_epu8(_mm256_shuffle_epi8(levels16, left), zero)));
}

template <int kPlanes>
__attribute__((target("avx2"))) void SumNibbleRanges256(
    const ByteLevels& table,
    const unsigned char* rows,
    size_t stride,
    int32_t row_count,
    const ByteRange* ranges,
    int count,
    uint64_t* out) {
  __m256i levels16[4];
  for (int p = 0; p < kPlanes; ++p)
    levels16[p] = _mm256_broadcastsi128_si256(_mm_loadu_si128(
        reinterpret_cast<const __m128i*>(table.index_planes[p])));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  for (int k = 0; k < count; ++k) {
    __m256i sum0 = _mm256_setzero_si256(), sum1 = sum0, sum2 = sum0,
            sum3 = sum0;
    uint64_t rest = 0;
    const unsigned char* row = rows;
    for (int32_t r = 0; r < row_count; ++r, row += stride) {
      size_t byte = ranges[k].begin;
      const size_t end = ranges[k].end;
      for (; byte + 32 <= end; byte += 32) {
        const __m256i bytes =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + byte));
        const __m256i right = _mm256_and_si256(bytes, nibble);
        const __m256i left =
            _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
        sum0 = AddPlane256(sum0, levels16[0], right, left);
        if constexpr (kPlanes > 1)
          sum1 = AddPlane256(sum1, levels16[1], right, left);
        if constexpr (kPlanes > 2)
          sum2 = AddPlane256(sum2, levels16[2], right, left);
        if constexpr (kPlanes > 3)
          sum3 = AddPlane256(sum3, levels16[3], right, left);
      }
      for (; byte < end; ++byte)
        rest += table.levels[row[byte]];
    }
    const __m256i total =
        _mm256_add_epi64(_mm256_add_epi64(sum0, _mm256_slli_epi64(sum1, 8)),
                         _mm256_add_epi64(_mm256_slli_epi64(sum2, 16),
                                          _mm256_slli_epi64(sum3, 24)));
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(total),
                                       _mm256_extracti128_si256(total, 1));
    out[k] = rest + static_cast<uint64_t>(_mm_cvtsi128_si64(half)) +
             static_cast<uint64_t>(_mm_extract_epi64(half, 1));
  }
}
#endif

// The form that sums byte ranges for indices of `bits` bits with `table`.
SumRangesFunction ChooseSumRanges(int bits, const ByteLevels& table) {
#if BRASSFINCH_KERNELS_AVX
  const KernelForms forms = ChosenKernelForms();
  if (forms >= KernelForms::kAvx512) {
    switch (table.plane_count) {
      case 1:
        return SumRanges512<1>;
      case 2:
        return SumRanges512<2>;
      case 3:
        return SumRanges512<3>;
      default:
        return SumRanges512<4>;
    }
  }
  if (forms >= KernelForms::kAvx2 && bits == 4) {
    switch (table.index_plane_count) {
      case 1:
        return SumNibbleRanges256<1>;
      case 2:
        return SumNibbleRanges256<2>;
      case 3:
        return SumNibbleRanges256<3>;
      default:
        return SumNibbleRanges256<4>;
    }
  }
#else
  (void)bits;
  (void)table;
#endif
  return SumRangesPlain;
}

// IndexRowsLevels for indices of 2, 4 or 8 bits: per column its two end
// pixels in part and those between them whole, the whole bytes among them
// through the byte table, summed over the rows a batch of columns at a
// time in the chosen form.
template <int kBits>
BRASSFINCH_NO_VECTORS void ByteIndexLevels(const unsigned char* rows,
                                           size_t stride,
                                           int32_t row_count,
                                           const IndexSums& sums,
                                           SumRangesFunction sum_ranges) {
  constexpr size_t kPerByte = 8 / kBits;
  constexpr int kBatch = 32;
  const unsigned* index_levels = sums.index_levels;
  const ByteLevels& table = *sums.byte_levels;
  auto pixel = [index_levels](const unsigned char* row, size_t x) -> uint64_t {
    if constexpr (kBits == 8) {
      return index_levels[row[x]];
    } else {
      const size_t bit = x * kBits;
      return index_levels[row[bit >> 3] >>
                              (8 - kBits - static_cast<int>(bit & 7)) &
                          ((1u << kBits) - 1)];
    }
  };
  const uint64_t level0 = index_levels[0];
  ByteRange ranges[kBatch];
  uint64_t whole[kBatch];
  for (int32_t j0 = 0; j0 < sums.columns; j0 += kBatch) {
    const int count =
        static_cast<int>(std::min<int32_t>(kBatch, sums.columns - j0));
    // The whole bytes strictly inside each column.
    for (int k = 0; k < count; ++k) {
      const ColumnSpan& span = sums.spans[j0 + k];
      const size_t begin = (span.first + kPerByte) / kPerByte;
      const size_t end = span.last / kPerByte;
      ranges[k] = span.first < span.last && begin < end ? ByteRange{begin, end}
                                                        : ByteRange{0, 0};
    }
    sum_ranges(table, rows, stride, row_count, ranges, count, whole);
    for (int k = 0; k < count; ++k) {
      const ColumnSpan& span = sums.spans[j0 + k];
      uint64_t first = 0, last = 0, inner = whole[k];
      const size_t from = span.first + 1;
      const unsigned char* row = rows;
      for (int32_t r = 0; r < row_count; ++r, row += stride) {
        first += pixel(row, span.first);
        if (span.first == span.last)
          continue;
        last += pixel(row, span.last);
        if (ranges[k].begin < ranges[k].end) {
          if constexpr (kPerByte > 1) {
            // The inner pixels in the bytes on either side of the whole
            // ones, without a branch: the byte's level with the other
            // pixels' indices taken as 0, less those pixels' levels of
            // index 0.
            const unsigned lead =
                static_cast<unsigned>(ranges[k].begin * kPerByte - from);
            const unsigned tail =
                static_cast<unsigned>(span.last - ranges[k].end * kPerByte);
            inner += table.levels[row[ranges[k].begin - 1] &
                                  ((1u << (lead * kBits)) - 1)] -
                     (kPerByte - lead) * level0;
            inner += table.levels[row[ranges[k].end] &
                                  (0xFF00u >> (tail * kBits) & 0xFF)] -
                     (kPerByte - tail) * level0;
          }
        } else {
          for (size_t x = from; x < span.last; ++x)
            inner += pixel(row, x);
        }
      }
      sums.levels[j0 + k] = span.first == span.last
                                ? sums.source_width * first
                                : span.first_weight * first +
                                      span.last_weight * last +
                                      sums.target_width * inner;
    }
  }
}

#if BRASSFINCH_KERNELS_AVX
KernelForms FindKernelForms() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512vbmi") &&
      __builtin_cpu_supports("avx512vpopcntdq") &&
      __builtin_cpu_supports("bmi2"))
    return KernelForms::kAvx512;
  if (__builtin_cpu_supports("avx2"))
    return KernelForms::kAvx2;
  return KernelForms::kPlain;
}
#endif

std::atomic<int> kernel_limit{static_cast<int>(KernelForms::kAvx512)};

// The number of bytes the largest of `levels` needs, at least one.
int PlanesFor(const unsigned* levels, int count) {
  const unsigned largest = *std::max_element(levels, levels + count);
  int planes = 1;
  while (planes < 4 && largest >> (8 * planes))
    ++planes;
  return planes;
}

}  // namespace

KernelForms BestKernelForms() {
#if BRASSFINCH_KERNELS_AVX
  static const KernelForms best = FindKernelForms();
  return best;
#else
  return KernelForms::kPlain;
#endif
}

KernelForms ChosenKernelForms() {
  return std::min(
      BestKernelForms(),
      static_cast<KernelForms>(kernel_limit.load(std::memory_order_relaxed)));
}

void LimitKernelForms(KernelForms forms) {
  kernel_limit.store(static_cast<int>(forms), std::memory_order_relaxed);
}

void MakeByteLevels(const unsigned* index_levels, int bits, ByteLevels* table) {
  const unsigned mask = (1u << bits) - 1;
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned sum = 0;
    for (int shift = 8 - bits; shift >= 0; shift -= bits)
      sum += index_levels[byte >> shift & mask];
    table->levels[byte] = sum;
  }
  table->plane_count = PlanesFor(table->levels, 256);
  table->index_plane_count = PlanesFor(index_levels, 16);
  for (int p = 0; p < 4; ++p) {
    for (unsigned v = 0; v < 256; ++v)
      table->planes[p][v] =
          static_cast<unsigned char>(table->levels[v] >> (8 * p));
    for (unsigned i = 0; i < 16; ++i)
      table->index_planes[p][i] =
          static_cast<unsigned char>(index_levels[i] >> (8 * p));
  }
}

bool MakeWordFields(const uint16_t* table, WordFields* fields) {
  for (int green_bits = 5; green_bits <= 6; ++green_bits) {
    const int red_shift = 5 + green_bits;
    const uint32_t green_mask = (1u << green_bits) - 1;
    WordFields f = {};
    f.green_bits = green_bits;
    for (uint32_t v = 0; v < 32; ++v) {
      f.red[v] = table[v << red_shift];
      f.blue[v] = table[v];
    }
    for (uint32_t v = 0; v <= green_mask; ++v)
      f.green[v] = table[v << 5];
    bool sums = table[0] == 0;
    for (uint32_t value = 0; sums && value < 65536; ++value) {
      sums = table[value] == f.red[value >> red_shift & 31] +
                                 f.green[value >> 5 & green_mask] +
                                 f.blue[value & 31];
    }
    // Summed in 16 bits, multiplied as signed ones.
    const int largest = *std::max_element(f.red, f.red + 32) +
                        *std::max_element(f.green, f.green + 64) +
                        *std::max_element(f.blue, f.blue + 32);
    if (sums && largest <= 32767) {
      *fields = f;
      return true;
    }
  }
  return false;
}

void IndexRowLevels(const unsigned char* row, const IndexSums& sums) {
  if (sums.bits == 16)
    WordLevels(row, sums);
  else
    IndexRowsLevels(row, 0, 1, sums);
}

void IndexRowsLevels(const unsigned char* rows,
                     size_t stride,
                     int32_t count,
                     const IndexSums& sums) {
  const SumRangesFunction sum_ranges =
      ChooseSumRanges(sums.bits, *sums.byte_levels);
  switch (sums.bits) {
    case 2:
      ByteIndexLevels<2>(rows, stride, count, sums, sum_ranges);
      break;
    case 4:
      ByteIndexLevels<4>(rows, stride, count, sums, sum_ranges);
      break;
    default:
      ByteIndexLevels<8>(rows, stride, count, sums, sum_ranges);
      break;
  }
}

void OneBitRowLevels(const unsigned char* row, const OneBitSums& sums) {
#if BRASSFINCH_KERNELS_AVX
  // Every processor with AVX2 counts bits itself.
  if (ChosenKernelForms() >= KernelForms::kAvx2) {
    OneBitLevelsFast(row, sums);
    return;
  }
#elif BRASSFINCH_KERNELS_POPCNT
  static const bool have_popcount =
      (__builtin_cpu_init(), __builtin_cpu_supports("popcnt"));
  if (have_popcount) {
    OneBitLevelsFast(row, sums);
    return;
  }
#endif
  OneBitLevels<PlainCount>(row, sums);
}

// Level rows. The vector forms are written once with the compiler's vector
// types, in lanes of 32 bits, and built for 8 lanes (AVX2) and 16
// (AVX-512), as ChosenKernelForms says.
namespace {

// The level of one pixel of each form, as the vector forms work it out.
inline uint32_t MixedChannel(uint32_t value, uint32_t alpha, uint32_t back) {
  // MixOverBackground(value x 257, alpha x 257, back) comes to mixed +
  // (2 x mixed + 127) / 255, for every value, alpha and background, and
  // that quotient to (mixed + 64) x 65793 / 2^23 for every mixed up to
  // 255 x 255 (the product stays below 2^32): a multiplication and a shift,
  // in lanes as in one number.
  const uint32_t mixed = value * alpha + back * (255 - alpha);
  return mixed + ((mixed + 64) * 65793 >> 23);
}

inline uint32_t RgbaLevel(const unsigned char* p) {
  return MixedChannel(p[0], p[3], 0x66) + 2 * MixedChannel(p[1], p[3], 0xCC) +
         MixedChannel(p[2], p[3], 0x66);
}

inline uint32_t RgbLevel(const unsigned char* p) {
  return (p[0] + 2u * p[1] + p[2]) * 257;
}

inline uint32_t Grey16Level(const unsigned char* p) {
  uint16_t grey;
  std::memcpy(&grey, p, 2);
  return 4u * grey;
}

// Kernels built for several processors are put whole into each form.
#if defined(__GNUC__)
#define BRASSFINCH_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define BRASSFINCH_ALWAYS_INLINE inline
#endif

// LevelRowLevels with the sums of `Sums`: Range(levels, begin, end) and
// Stepped(levels, begin, end, step), from `begin` to below `end`.
template <typename Sums>
BRASSFINCH_ALWAYS_INLINE void LevelRowOf(const uint32_t* levels,
                                         const LevelSums& sums) {
  const uint64_t source_width = sums.source_width;
  const uint64_t target_width = sums.target_width;
  if (sums.step == 1) {
    for (int32_t j = 0; j < sums.columns; ++j) {
      const ColumnSpan& span = sums.spans[j];
      if (span.last < sums.span_begin || span.first >= sums.span_end) {
        // Every pixel of the column holds the outside level; the weights
        // of a column add up to the source width.
        sums.levels[j] = source_width * sums.outside;
      } else if (span.first == span.last) {
        sums.levels[j] = source_width * levels[span.first];
      } else {
        sums.levels[j] =
            span.first_weight * levels[span.first] +
            span.last_weight * levels[span.last] +
            target_width * Sums::Range(levels, span.first + 1, span.last);
      }
    }
    return;
  }
  const size_t from = sums.first, by = sums.step;
  // The first of the row's columns at or after `x`.
  auto next = [from, by](size_t x) {
    return x <= from ? from : from + (x - from + by - 1) / by * by;
  };
  for (int32_t j = 0; j < sums.columns; ++j) {
    const ColumnSpan& span = sums.spans[j];
    uint64_t sum = 0;
    if (span.first == span.last) {
      if (next(span.first) == span.first)
        sum = source_width * levels[span.first];
    } else {
      if (next(span.first) == span.first)
        sum += span.first_weight * levels[span.first];
      if (next(span.last) == span.last)
        sum += span.last_weight * levels[span.last];
      sum += target_width *
             Sums::Stepped(levels, next(span.first + 1), span.last, by);
    }
    sums.levels[j] = sum;
  }
}

struct PlainSums {
  static uint64_t Stepped(const uint32_t* levels,
                          size_t begin,
                          size_t end,
                          size_t step) {
    uint64_t total = 0;
    for (size_t i = begin; i < end; i += step)
      total += levels[i];
    return total;
  }
  static uint64_t Range(const uint32_t* levels, size_t begin, size_t end) {
    return Stepped(levels, begin, end, 1);
  }
};

#if BRASSFINCH_KERNELS_AVX

// kLanes levels of 32 bits, and the same bits as bytes and as 16-bit
// halves.
template <int kLanes>
struct LevelVector {
  typedef uint32_t Lanes __attribute__((vector_size(4 * kLanes)));
  typedef uint16_t Halves __attribute__((vector_size(4 * kLanes)));
  typedef unsigned char Bytes __attribute__((vector_size(4 * kLanes)));
  typedef uint16_t Samples __attribute__((vector_size(2 * kLanes)));
};

template <int kLanes>
BRASSFINCH_ALWAYS_INLINE void RgbaLevelsOf(const unsigned char* pixels,
                                           size_t count,
                                           uint32_t* levels) {
  using Lanes = typename LevelVector<kLanes>::Lanes;
  using Halves = typename LevelVector<kLanes>::Halves;
  size_t x = 0;
  for (; x + kLanes <= count; x += kLanes) {
    Lanes v;
    std::memcpy(&v, pixels + 4 * x, sizeof(v));
    const Lanes alpha = v >> 24;
    const Lanes back = (255 - alpha) * 0x66;
    // Products below 2^16 in the low halves of the lanes (the high ones
    // are 0 x 0).
    Lanes red = (Lanes)((Halves)(v & 0xFF) * (Halves)alpha) + back;
    Lanes green = (Lanes)((Halves)(v >> 8 & 0xFF) * (Halves)alpha) + 2 * back;
    Lanes blue = (Lanes)((Halves)(v >> 16 & 0xFF) * (Halves)alpha) + back;
    red += (red + 64) * 65793 >> 23;
    green += (green + 64) * 65793 >> 23;
    blue += (blue + 64) * 65793 >> 23;
    const Lanes level = red + 2 * green + blue;
    std::memcpy(levels + x, &level, sizeof(level));
  }
  for (; x < count; ++x)
    levels[x] = RgbaLevel(pixels + 4 * x);
}

// Byte `kChannel` of each of kLanes pixels of 3 bytes in `bytes`, one a
// lane.
template <int kLanes, int kChannel, size_t... kByte>
BRASSFINCH_ALWAYS_INLINE void ChannelOf(
    const typename LevelVector<kLanes>::Bytes& bytes,
    typename LevelVector<kLanes>::Lanes* channel,
    std::index_sequence<kByte...>) {
  using Bytes = typename LevelVector<kLanes>::Bytes;
  using Lanes = typename LevelVector<kLanes>::Lanes;
  // Byte k of the lanes is byte 3 x (k / 4) + kChannel of the pixels when
  // it is the lowest of its lane, 0 (from the second vector) otherwise.
  const Bytes spread = __builtin_shufflevector(
      bytes, Bytes{},
      (kByte % 4 == 0 ? 3 * (kByte / 4) + kChannel : 4 * kLanes)...);
  *channel = (Lanes)spread;
}

template <int kLanes>
BRASSFINCH_ALWAYS_INLINE void RgbLevelsOf(const unsigned char* pixels,
                                          size_t count,
                                          uint32_t* levels) {
  using Lanes = typename LevelVector<kLanes>::Lanes;
  using Bytes = typename LevelVector<kLanes>::Bytes;
  const auto bytes = std::make_index_sequence<4 * kLanes>();
  size_t x = 0;
  // Each load takes kLanes pixels and a third as many bytes after them.
  for (; 3 * (x + kLanes) + kLanes <= 3 * count; x += kLanes) {
    Bytes v;
    std::memcpy(&v, pixels + 3 * x, sizeof(v));
    Lanes red, green, blue;
    ChannelOf<kLanes, 0>(v, &red, bytes);
    ChannelOf<kLanes, 1>(v, &green, bytes);
    ChannelOf<kLanes, 2>(v, &blue, bytes);
    const Lanes level = (red + 2 * green + blue) * 257;
    std::memcpy(levels + x, &level, sizeof(level));
  }
  for (; x < count; ++x)
    levels[x] = RgbLevel(pixels + 3 * x);
}

template <int kLanes>
BRASSFINCH_ALWAYS_INLINE void Grey16LevelsOf(const unsigned char* samples,
                                             size_t count,
                                             uint32_t* levels) {
  using Lanes = typename LevelVector<kLanes>::Lanes;
  using Samples = typename LevelVector<kLanes>::Samples;
  size_t x = 0;
  for (; x + kLanes <= count; x += kLanes) {
    Samples v;
    std::memcpy(&v, samples + 2 * x, sizeof(v));
    const Lanes level = __builtin_convertvector(v, Lanes) << 2;
    std::memcpy(levels + x, &level, sizeof(level));
  }
  for (; x < count; ++x)
    levels[x] = Grey16Level(samples + 2 * x);
}

// Levels are below 2^18, so lanes of 32 bits hold the sums of 1,024 each
// and, added together in halves down to 4 lanes, of 4 times as many.
constexpr size_t kSumBlock = 1024;

// Lanes where every other level counts, from the first, or every one.
template <int kLanes, bool kEveryOther>
BRASSFINCH_ALWAYS_INLINE void CountedLanes(
    typename LevelVector<kLanes>::Lanes* counted) {
  for (int lane = 0; lane < kLanes; ++lane)
    (*counted)[lane] = kEveryOther && lane % 2 ? 0 : ~0u;
}

// `sum` and the levels from `i` to below `end`, fewer than kLanes: the
// lanes added in halves, each half taking a vector of the levels where
// they fill one.
template <int kLanes, bool kEveryOther>
BRASSFINCH_ALWAYS_INLINE uint64_t
SumTail(const uint32_t* levels,
        size_t i,
        size_t end,
        const typename LevelVector<kLanes>::Lanes& sum) {
  if constexpr (kLanes == 4) {
    uint64_t total = uint64_t{sum[0]} + sum[1] + sum[2] + sum[3];
    for (; i < end; i += kEveryOther ? 2 : 1)
      total += levels[i];
    return total;
  } else {
    using Half = typename LevelVector<kLanes / 2>::Lanes;
    Half low, high;
    std::memcpy(&low, &sum, sizeof(low));
    std::memcpy(&high, reinterpret_cast<const char*>(&sum) + sizeof(low),
                sizeof(high));
    Half half = low + high;
    if (i + kLanes / 2 <= end) {
      Half v, counted;
      std::memcpy(&v, levels + i, sizeof(v));
      CountedLanes<kLanes / 2, kEveryOther>(&counted);
      half += v & counted;
      i += kLanes / 2;
    }
    return SumTail<kLanes / 2, kEveryOther>(levels, i, end, half);
  }
}

// The levels from `begin` to below `end`, or every other one of them.
template <int kLanes, bool kEveryOther>
BRASSFINCH_ALWAYS_INLINE uint64_t SumLanes(const uint32_t* levels,
                                           size_t begin,
                                           size_t end) {
  using Lanes = typename LevelVector<kLanes>::Lanes;
  Lanes counted;
  CountedLanes<kLanes, kEveryOther>(&counted);
  uint64_t total = 0;
  size_t i = begin;
  Lanes sum = {};
  for (size_t block = 0; i + kLanes <= end; i += kLanes) {
    Lanes v;
    std::memcpy(&v, levels + i, sizeof(v));
    sum += v & counted;
    if (++block == kSumBlock) {
      for (int lane = 0; lane < kLanes; ++lane)
        total += sum[lane];
      sum = Lanes{};
      block = 0;
    }
  }
  return total + SumTail<kLanes, kEveryOther>(levels, i, end, sum);
}

// The kernels of a row's levels, each built for 8 and 16 lanes.
enum class LevelKernel { kRgba, kRgb, kGrey16 };

template <int kLanes>
BRASSFINCH_ALWAYS_INLINE void RowLevelsOf(LevelKernel kernel,
                                          const unsigned char* row,
                                          size_t count,
                                          uint32_t* levels) {
  switch (kernel) {
    case LevelKernel::kRgba:
      RgbaLevelsOf<kLanes>(row, count, levels);
      break;
    case LevelKernel::kRgb:
      RgbLevelsOf<kLanes>(row, count, levels);
      break;
    case LevelKernel::kGrey16:
      Grey16LevelsOf<kLanes>(row, count, levels);
      break;
  }
}

template <int kLanes>
BRASSFINCH_ALWAYS_INLINE void AddLevelsOf(uint32_t* sums,
                                          const uint32_t* levels,
                                          size_t count,
                                          uint32_t times) {
  using Lanes = typename LevelVector<kLanes>::Lanes;
  size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    Lanes v, sum;
    std::memcpy(&v, levels + i, sizeof(v));
    std::memcpy(&sum, sums + i, sizeof(sum));
    sum += v * times;
    std::memcpy(sums + i, &sum, sizeof(sum));
  }
  for (; i < count; ++i)
    sums[i] += times * levels[i];
}

__attribute__((target("avx2"))) void AddLevels8(uint32_t* sums,
                                                const uint32_t* levels,
                                                size_t count,
                                                uint32_t times) {
  AddLevelsOf<8>(sums, levels, count, times);
}
__attribute__((target(BRASSFINCH_AVX512))) void AddLevels16(
    uint32_t* sums,
    const uint32_t* levels,
    size_t count,
    uint32_t times) {
  AddLevelsOf<16>(sums, levels, count, times);
}

template <int kLanes>
struct LaneSums {
  BRASSFINCH_ALWAYS_INLINE static uint64_t Range(const uint32_t* levels,
                                                 size_t begin,
                                                 size_t end) {
    return SumLanes<kLanes, false>(levels, begin, end);
  }
  BRASSFINCH_ALWAYS_INLINE static uint64_t Stepped(const uint32_t* levels,
                                                   size_t begin,
                                                   size_t end,
                                                   size_t step) {
    return step == 2 ? SumLanes<kLanes, true>(levels, begin, end)
                     : PlainSums::Stepped(levels, begin, end, step);
  }
};

__attribute__((target("avx2"))) void RowLevels8(LevelKernel kernel,
                                                const unsigned char* row,
                                                size_t count,
                                                uint32_t* levels) {
  RowLevelsOf<8>(kernel, row, count, levels);
}
__attribute__((target(BRASSFINCH_AVX512))) void RowLevels16(
    LevelKernel kernel,
    const unsigned char* row,
    size_t count,
    uint32_t* levels) {
  RowLevelsOf<16>(kernel, row, count, levels);
}

__attribute__((target("avx2"))) void LevelRow8(const uint32_t* levels,
                                               const LevelSums& sums) {
  LevelRowOf<LaneSums<8>>(levels, sums);
}
__attribute__((target(BRASSFINCH_AVX512))) void LevelRow16(
    const uint32_t* levels,
    const LevelSums& sums) {
  LevelRowOf<LaneSums<16>>(levels, sums);
}

// Runs the kernel's vector form where one is chosen; false otherwise.
bool VectorRowLevels(LevelKernel kernel,
                     const unsigned char* row,
                     size_t count,
                     uint32_t* levels) {
  switch (ChosenKernelForms()) {
    case KernelForms::kAvx512:
      RowLevels16(kernel, row, count, levels);
      return true;
    case KernelForms::kAvx2:
      RowLevels8(kernel, row, count, levels);
      return true;
    case KernelForms::kPlain:
      break;
  }
  return false;
}
#endif

}  // namespace

void RgbaLevels(const unsigned char* pixels, size_t count, uint32_t* levels) {
#if BRASSFINCH_KERNELS_AVX
  if (VectorRowLevels(LevelKernel::kRgba, pixels, count, levels))
    return;
#endif
  for (size_t x = 0; x < count; ++x)
    levels[x] = RgbaLevel(pixels + 4 * x);
}

void RgbLevels(const unsigned char* pixels, size_t count, uint32_t* levels) {
#if BRASSFINCH_KERNELS_AVX
  if (VectorRowLevels(LevelKernel::kRgb, pixels, count, levels))
    return;
#endif
  for (size_t x = 0; x < count; ++x)
    levels[x] = RgbLevel(pixels + 3 * x);
}

void Grey16Levels(const unsigned char* samples,
                  size_t count,
                  uint32_t* levels) {
#if BRASSFINCH_KERNELS_AVX
  if (VectorRowLevels(LevelKernel::kGrey16, samples, count, levels))
    return;
#endif
  for (size_t x = 0; x < count; ++x)
    levels[x] = Grey16Level(samples + 2 * x);
}

void LevelSumsRowLevels(const uint32_t* sums, const LevelSums& columns) {
  LevelRowOf<PlainSums>(sums, columns);
}

void AddLevels(uint32_t* sums,
               const uint32_t* levels,
               size_t count,
               uint32_t times) {
#if BRASSFINCH_KERNELS_AVX
  switch (ChosenKernelForms()) {
    case KernelForms::kAvx512:
      AddLevels16(sums, levels, count, times);
      return;
    case KernelForms::kAvx2:
      AddLevels8(sums, levels, count, times);
      return;
    case KernelForms::kPlain:
      break;
  }
#endif
  for (size_t i = 0; i < count; ++i)
    sums[i] += times * levels[i];
}

void LevelRowLevels(const uint32_t* levels, const LevelSums& sums) {
#if BRASSFINCH_KERNELS_AVX
  switch (ChosenKernelForms()) {
    case KernelForms::kAvx512:
      LevelRow16(levels, sums);
      return;
    case KernelForms::kAvx2:
      LevelRow8(levels, sums);
      return;
    case KernelForms::kPlain:
      break;
  }
#endif
  LevelRowOf<PlainSums>(levels, sums);
}

}  // namespace brassfinch
