#ifndef BRASSFINCH_LOGO_LEVEL_ROWS_H_
#define BRASSFINCH_LOGO_LEVEL_ROWS_H_

#include <memory>

#include "logo/PictureRows.h"

namespace brassfinch {

// The part every decoder of level rows shares (the system's PNG and GIF
// decoders): which rows are wanted, and batches of rows between which a
// caller may stop. A decoder supplies the rows, in order, or the pass rows
// of an interlaced picture, each at its own place (one row of memory
// whatever the picture's size); where
// the file holds its rows as indices or colours a decoder may offer them as
// they are (see PictureLayout::index_levels and offers_colours).
//
// Decoding stops after the wanted rows (for interlaced pictures, once the
// last pass is past them): damage in rows past them is not seen, as for
// bitmaps.
class LevelRows : public PictureRows {
 public:
  // `control`, when given, hears why a picture is refused.
  explicit LevelRows(JobControl* control);
  ~LevelRows() override;

  const PictureLayout& layout() const override { return layout_; }
  int Start(RowForm form, int32_t columns, int32_t rows) override;
  int NextRows(PictureRowBatch* out) override;
  int failed() const override { return failed_; }
  void MarkFailed() override { failed_ = 1; }

 protected:
  // Sets the picture's size; 0, with a reason, when it is out of range.
  // Interlaced pictures are then decoded by DecodePassRow.
  int SetSize(int64_t width, int64_t height, bool interlaced);
  // Marks the picture failed for `reason` (words with static lifetime).
  int Fail(const char* reason);
  // What the decoder offers beside kLevels rows, set before Start.
  PictureLayout& mutable_layout() { return layout_; }

  // Called once, from Start, before any row is decoded.
  virtual int BeginRows() = 0;
  // Decodes the next rows, top row first, into `levels` (width of them,
  // the same buffer on every call, so that what a decoder left there stays):
  // one row, or up to `*count` rows that are all the same, as the decoder
  // can tell; sets `*count` to how many.
  virtual int DecodeRows(uint32_t* levels, int32_t* count) = 0;
  // The same for kIndices and kColours rows, as the file holds them: sets
  // `*row` to the decoder's own buffer, valid until the next call, and
  // `*stride` to the bytes from one row to the next (0 when the rows are
  // all the same).
  virtual int DecodeFileRows(const unsigned char** row,
                             size_t* stride,
                             int32_t* count) {
    (void)row;
    (void)stride;
    (void)count;
    return 0;
  }
  // Where the rows decoded last may differ from one level held by every
  // other column (see PictureRowBatch::span_begin); the whole row unless a
  // decoder says otherwise.
  virtual void RowSpan(int32_t* begin, int32_t* end, uint32_t* outside) const {
    *begin = 0;
    *end = layout_.width;
    *outside = 0;
  }
  // Where a pass row of an interlaced picture goes: `count` equal rows
  // from picture row `y` down (0 when nothing of it shows), of which the
  // columns first, first + step, ... were decoded. `done` after the last
  // row the wanted ones need.
  struct PassRow {
    int32_t y = 0;
    int32_t count = 0;
    int32_t first = 0;
    int32_t step = 1;
    bool done = false;
  };
  // Interlaced pictures: decodes the next pass row into `levels` (width of
  // them, the same buffer on every call); `wanted` is how many of the top
  // rows are asked for, so that decoding may stop once they are complete.
  virtual int DecodePassRow(uint32_t* levels, int32_t wanted, PassRow* row) {
    (void)levels;
    (void)wanted;
    (void)row;
    return 0;
  }

 private:
  PictureLayout layout_;
  JobControl* control_;
  bool interlaced_ = false;
  int failed_ = 0;
  bool started_ = false;
  bool passes_done_ = false;
  // Pixels of the wanted rows decoded so far, for the progress of passes.
  uint64_t pixels_done_ = 0;
  RowForm form_ = RowForm::kLevels;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  // Rows decoded (and, up to rows_, handed out) so far.
  int32_t next_ = 0;
  std::unique_ptr<uint32_t[]> levels_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_LEVEL_ROWS_H_
