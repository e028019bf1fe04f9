#ifndef BRASSFINCH_LOGO_SCALER_KERNELS_H_
#define BRASSFINCH_LOGO_SCALER_KERNELS_H_

#include <cstddef>
#include <cstdint>

namespace brassfinch {

// The scaler's inner loops. Each has a plain form, always built; where the
// build allows it (BRASSFINCH_SIMD, on unless the build turns it off) a
// vector form is used instead, and the processor's own bit count where the
// processor has one. Both forms give the same sums.

// Whole-row sums are kept in blocks of 16 bytes' worth, the sums for the
// even bytes of the block first and those for the odd bytes after them, so
// that bytes widen to 16 bits with a mask and a shift.
inline size_t WholeIndex(size_t byte) {
  return (byte & ~size_t{15}) | (byte & 1) << 3 | (byte & 15) >> 1;
}

// Adds the bytes of `rows` rows (1, 2, 4 or 8), `stride` apart, `size`
// bytes each, to 16-bit sums in the order of WholeIndex.
void AddByteRows(uint16_t* sums,
                 const unsigned char* bytes,
                 size_t stride,
                 int rows,
                 size_t size);

// sums[i] += weight * bytes[i], weight at most 65535.
void AddWeightedBytes(uint32_t* sums,
                      const unsigned char* bytes,
                      size_t count,
                      uint32_t weight);

// weighted[i] += weight * whole[WholeIndex(i)], weight at most 65535.
void FoldWholeSums(uint32_t* weighted,
                   const uint16_t* whole,
                   size_t count,
                   uint32_t weight);

// The summed levels of the 16-bit little-endian pixels [begin, end) of a
// row, from `table` (65536 entries).
uint64_t SumWordLevels(const uint16_t* table,
                       const unsigned char* row,
                       size_t begin,
                       size_t end);

// Where a target column's pixels lie in a source row, and how much of
// each end pixel lies in the column.
struct ColumnSpan {
  size_t first;
  size_t last;
  uint64_t first_weight;
  uint64_t last_weight;
};

// What a one-bit row needs to be summed across the target columns.
struct OneBitSums {
  const ColumnSpan* spans;
  int32_t columns;
  uint64_t source_width;
  uint64_t target_width;
  uint64_t level0;
  uint64_t level1;
  // Out: per target column, the row's levels weighted by their horizontal
  // overlap.
  uint64_t* levels;
};

// The summed levels of the pixels of each byte value of a row of indices
// of 2, 4 or 8 bits, as numbers and split into their bytes for the vector
// forms: planes[p][v] is byte p of levels[v], for the plane_count bytes the
// largest level needs; for 4 bits, index_planes[p][i] likewise of the
// level of index i.
struct ByteLevels {
  unsigned levels[256];
  unsigned char planes[4][256];
  unsigned char index_planes[4][16];
  int plane_count;
  int index_plane_count;
};

// Fills `table` for indices of `bits` bits (2, 4 or 8) whose levels
// `index_levels` gives (256 of them).
void MakeByteLevels(const unsigned* index_levels, int bits, ByteLevels* table);

// What a row of indices of 2, 4, 8 or 16 bits needs to be summed across
// the target columns.
struct IndexSums {
  const ColumnSpan* spans;
  int32_t columns;
  uint64_t source_width;
  uint64_t target_width;
  int bits;
  // Per index (2 to 8 bits), per byte value (2 to 8 bits, made from those
  // by MakeByteLevels), per 16-bit pixel value (16 bits).
  const unsigned* index_levels;
  const ByteLevels* byte_levels;
  const uint16_t* word_levels;
  // Out: as for OneBitSums.
  uint64_t* levels;
  // For 16-bit pixels, where MakeWordFields found them: the same levels
  // as word_levels, by channel.
  const struct WordFields* word_fields = nullptr;
};

// The levels of 16-bit pixels of three channels, red, green and blue from
// the top bits down, of 5, 5 and 5 bits or 5, 6 and 5: a pixel's level is
// the sum of its channels' levels.
struct WordFields {
  int green_bits;
  uint16_t red[32];
  uint16_t green[64];
  uint16_t blue[32];
};

// Whether every level in `table` (65536 entries) is the sum of its
// channels' levels in one of those layouts, the level of 0 being 0; if so,
// `fields` holds them.
bool MakeWordFields(const uint16_t* table, WordFields* fields);

// Sums a row of indices, as stored (the leftmost pixel in the top bits of
// its byte; 16-bit pixels little-endian), across the target columns.
void IndexRowLevels(const unsigned char* row, const IndexSums& sums);
// The same for `count` rows of indices of 2, 4 or 8 bits, `stride` bytes
// apart: per column the sum of what IndexRowLevels gives for each.
void IndexRowsLevels(const unsigned char* rows,
                     size_t stride,
                     int32_t count,
                     const IndexSums& sums);

// The forms of the kernels, from the plain ones, always built, up: AVX2,
// and AVX-512 with byte permutes and bit counts of whole vectors (F, BW,
// VL, VBMI and VPOPCNTDQ, with BMI2). Each kernel runs the best form that the
// build, the processor and the limit below allow.
enum class KernelForms { kPlain, kAvx2, kAvx512 };

// The best forms this build and processor have, found out once.
KernelForms BestKernelForms();
// The best forms the kernels may run now: BestKernelForms() or the limit,
// whichever is lower.
KernelForms ChosenKernelForms();
// Limits the kernels to `forms` and below (all of them by default), so that
// tests and benchmarks can run the plain forms where vectors would be
// chosen. Takes effect for rows summed after it.
void LimitKernelForms(KernelForms forms);

// Sums a one-bit row across the target columns (`sums.levels`): bit 0 is
// the top bit of the first byte. Nothing past the row's (source_width + 7)
// / 8 bytes is read.
void OneBitRowLevels(const unsigned char* row, const OneBitSums& sums);

// Level rows (red + 2 x green + blue in 16-bit channels, below 2^18) from
// rows as decoders give them, `count` pixels each. 16-bit grey samples in
// the host's order: four times the sample.
void Grey16Levels(const unsigned char* samples, size_t count, uint32_t* levels);
// 8-bit red, green and blue: each channel widened as v x 257.
void RgbLevels(const unsigned char* pixels, size_t count, uint32_t* levels);
// 8-bit red, green, blue and alpha: each channel widened as v x 257 and
// mixed over the canvas's background (0x66, 0xCC, 0x66) as
// MixOverBackground does (logo/PictureRows.h).
void RgbaLevels(const unsigned char* pixels, size_t count, uint32_t* levels);

// What a row of levels needs to be summed across the target columns. Only
// its columns first, first + step, ... count (the others belong to other
// passes of an interlaced picture, and are not read); with step 1, only
// columns [span_begin, span_end) may differ from `outside`, which all
// others hold.
struct LevelSums {
  const ColumnSpan* spans;
  int32_t columns;
  uint64_t source_width;
  uint64_t target_width;
  size_t first;
  size_t step;
  size_t span_begin;
  size_t span_end;
  uint64_t outside;
  // Out: as for OneBitSums.
  uint64_t* levels;
};

// Sums a row of levels across the target columns.
void LevelRowLevels(const uint32_t* levels, const LevelSums& sums);
// The same for a row of sums of levels, of any size.
void LevelSumsRowLevels(const uint32_t* sums, const LevelSums& columns);

// sums[i] += times x levels[i] for `count` levels; the sums must not pass
// 2^32.
void AddLevels(uint32_t* sums,
               const uint32_t* levels,
               size_t count,
               uint32_t times);

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_SCALER_KERNELS_H_
