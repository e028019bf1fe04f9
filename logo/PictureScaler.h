#ifndef BRASSFINCH_LOGO_PICTURE_SCALER_H_
#define BRASSFINCH_LOGO_PICTURE_SCALER_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "logo/PictureRows.h"
#include "logo/ScalerKernels.h"

namespace brassfinch {

// The two-colour rule of the canvas: a colour is black when it is nearer
// to black than to the background green (0x66, 0xCC, 0x66) in squared RGB
// distance, which comes to red + 2 x green + blue below 306. A colour
// exactly between the two stays background.
constexpr unsigned kDarkBelow = 306;

inline bool IsDark(unsigned blue, unsigned green, unsigned red) {
  return red + 2 * green + blue < kDarkBelow;
}

// Scales a picture of source_width x source_height to target_width x
// target_height by an exact area average and reduces every result to the
// canvas's two colours. Each target pixel is the average colour of the part
// of the source that maps onto it, partial source pixels weighted by the
// share that falls inside; the average is kept as an exact integer sum, so
// the result is the same everywhere.
//
// Rows arrive one after another, in either direction; results are numbered
// in the order of arrival, so a picture fed bottom row first yields its
// bottom target row first. The memory used is a few accumulators per source
// column, whatever the height.
class PictureScaler {
 public:
  static constexpr int32_t kMaxTargetWidth = 160;
  static constexpr int32_t kMaxTargetHeight = 80;

  PictureScaler();
  virtual ~PictureScaler();
  PictureScaler(const PictureScaler&) = delete;
  PictureScaler& operator=(const PictureScaler&) = delete;

  // Sizes are clamped to 1 to 65535 (source) and to the limits above
  // (target). `pixel_bytes` is the distance between the pixels of colour
  // rows, 3 or 4 (blue, green and red are the first three bytes of each),
  // or 0 when only rows of other forms will come: AddRows then adds
  // nothing, and the sums per source byte it needs are not kept. Returns 0
  // when no memory can be had.
  int Start(int32_t source_width,
            int32_t source_height,
            int32_t target_width,
            int32_t target_height,
            int pixel_bytes);

  // Adds `count` rows of source_width pixels, `stride` bytes apart; a
  // stride of 0 gives `count` equal rows. Rows past the source height are
  // ignored.
  void AddRows(const unsigned char* pixels, size_t stride, int32_t count);

  // Sets the colours of the palette indices in rows given as runs.
  void SetPalette(const unsigned char (&palette)[256][3]);
  // Adds `count` equal rows given as runs of palette indices, which should
  // cover the source width (pixels past the last run count as black). The
  // cost follows the number of runs and of target pixels, not the width;
  // the result is the same as for the rows' pixels given to AddRows.
  void AddRunRows(const PaletteRun* runs, int32_t run_count, int32_t count);

  // Adds `count` rows of palette indices of `bits` bits each (1, 2, 4 or
  // 8), as stored: the leftmost pixel in the top bits of its byte, `stride`
  // bytes apart. The cost is a table look-up per byte, and for one bit a
  // count of the set bits, instead of a colour per pixel; the result is the
  // same as for the rows' colours given to AddRows.
  void AddIndexRows(const unsigned char* rows,
                    size_t stride,
                    int32_t count,
                    int bits);
  // Sets the levels of the palette indices of AddIndexRows (1 to 8 bits)
  // as kLevels rows give them (256 of them), in place of SetPalette's
  // colours; the averages are then in the units of level rows, or of
  // colours where every level is 257 times a colour's.
  void SetIndexLevels(const uint32_t* levels);
  // Sets the levels of 16-bit pixels for AddIndexRows with 16 bits: the
  // level of pixel value v (little-endian as stored) is levels[v]. The
  // table must outlive the rows added.
  void SetWordLevels(const uint16_t* levels) {
    word_levels_ = levels;
    word_fields_found_ = 0;
  }

  // Adds `count` rows of source_width levels (see RowForm::kLevels),
  // `stride` levels apart; a stride of 0 gives `count` equal rows. Call
  // UseLevels first: the levels are compared with kLevelDarkBelow.
  void UseLevels() { level_scale_ = kLevelDarkBelow / kDarkBelow; }
  // Only columns [span_begin, span_end) may differ from `outside`, which
  // all other columns hold: the cost follows that span, not the width.
  void AddLevelRows(const uint32_t* levels,
                    size_t stride,
                    int32_t count,
                    int32_t span_begin = 0,
                    int32_t span_end = 65535,
                    uint32_t outside = 0);

  // Adds `count` equal rows of levels from source row `y` down, wherever
  // they lie: rows may come in any order and more than once (the passes of
  // an interlaced picture), each adding into the sums at its own place.
  // Only columns first, first + step, ... are this row's: the others
  // belong to other passes and are not read. A span as for AddLevelRows
  // (step 1 only). rows_done() then counts every target row as done.
  void AddLevelRowsAt(int32_t y,
                      const uint32_t* levels,
                      int32_t count,
                      int32_t first,
                      int32_t step,
                      int32_t span_begin = 0,
                      int32_t span_end = 65535,
                      uint32_t outside = 0);

  // For one band of the source's rows, each band in a scaler of its own
  // started with the same sizes: begins at source row `row` (in arrival
  // order) instead of the first. Call right after Start.
  void StartAtRow(int32_t row);
  // Completes the target row the band's rows end in, with the share of
  // its sums they give.
  void FinishBand();
  // Adds the sums of `band`, one band's scaler, into these; with every
  // band's added, every target row is complete, and its sums are exactly
  // those of the rows added in one scaler.
  void AddBand(const PictureScaler& band);

  // The target rows completed so far.
  int32_t rows_done() const { return rows_done_; }
  // Whether target pixel `x` of completed row `row` (in arrival order) is
  // black by the canvas's two-colour rule.
  bool Dark(int32_t x, int32_t row) const {
    return Sum(x, row) < kDarkBelow * divisor();
  }
  // The exact average level of target pixel `x` of completed row `row` is
  // Sum(x, row) / divisor(): red + 2 x green + blue, 0 to 1020.
  uint64_t Sum(int32_t x, int32_t row) const {
    return sums_[row * kMaxTargetWidth + x];
  }
  uint64_t divisor() const;
  // The completed rows as averaged levels, in arrival order.
  const uint64_t* sums() const { return sums_.get(); }

 private:
  void AddEqualRows(const unsigned char* pixels, int32_t count);
  void AddWholeRows(const unsigned char* pixels, size_t stride, int32_t count);
  void FoldWholeRows();
  uint64_t Level(size_t pixel) const;
  void FinishRow();
  template <typename AddPiece>
  void AddPieces(int32_t count, AddPiece add_piece);
  void AddRowLevels(int32_t count);
  void AddSummedRows(int32_t count);
  void LevelRowAcross(const uint32_t* levels,
                      int32_t first,
                      int32_t step,
                      int32_t span_begin,
                      int32_t span_end,
                      uint32_t outside);
  bool HaveLevelSums();
  void FoldLevelSums();
  void SetIndexBits(int bits);
  void OneBitRowLevels(const unsigned char* row);
  void AddRunLevels(uint64_t begin,
                    uint64_t end,
                    unsigned first,
                    unsigned second);

  int32_t source_width_ = 0;
  int32_t source_height_ = 0;
  int32_t target_width_ = 0;
  int32_t target_height_ = 0;
  int pixel_bytes_ = 3;
  bool started_ = false;
  // Position in the vertical direction, in units where a source row is
  // target_height_ long and a target row source_height_ long.
  uint64_t position_ = 0;
  int32_t rows_done_ = 0;
  // Per source byte, the sums for the current target row: of the source
  // rows that lie in it whole (each weighing target_height_, counted
  // apart, in 16 bits for speed), and of the others, each times its share.
  std::unique_ptr<uint16_t[]> whole_sums_;
  size_t whole_count_ = 0;
  int32_t whole_rows_ = 0;
  std::unique_ptr<uint32_t[]> weighted_sums_;
  size_t sum_count_ = 0;
  // Whether the per-byte sums hold anything for the current target row.
  bool have_pixel_rows_ = false;
  // Rows given as runs: red + 2 x green + blue of each palette index; per
  // target column, the levels of one row weighted by their horizontal
  // overlap, and the sums for the current target row of those times the
  // rows' vertical weights.
  unsigned palette_levels_[256] = {};
  // What the levels of runs or level rows are in: 1 for palette levels,
  // 257 for 16-bit ones.
  uint64_t level_scale_ = 1;
  // For index rows: the bits per index the tables below are made for, and
  // the summed levels of the pixels of each byte value.
  int index_bits_ = 0;
  ByteLevels byte_levels_ = {};
  const uint16_t* word_levels_ = nullptr;
  // The same levels by channel, looked for once for a large picture where
  // the kernels can use them: 0 not yet, 1 found, -1 not there.
  WordFields word_fields_ = {};
  int word_fields_found_ = 0;
  // Index rows whose levels are summed together at most (see AddIndexRows).
  static constexpr uint64_t kRowsTogether = 16;
  uint64_t row_levels_[kMaxTargetWidth] = {};
  // Per source pixel, the summed levels of the level rows that lie whole
  // in the current target row, level_rows_ of them.
  std::unique_ptr<uint32_t[]> level_sums_;
  int32_t level_rows_ = 0;
  uint64_t run_sums_[kMaxTargetWidth] = {};

  // Per target column, worked out once in Start: the first and last source
  // pixels it covers and how much of each lies in it.
  ColumnSpan spans_[kMaxTargetWidth];
  // Per target pixel, kMaxTargetWidth a row, the weighted sum of its
  // levels; only completed rows are written, and only they are read.
  std::unique_ptr<uint64_t[]> sums_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_PICTURE_SCALER_H_
