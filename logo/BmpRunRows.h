#ifndef BRASSFINCH_LOGO_BMP_RUN_ROWS_H_
#define BRASSFINCH_LOGO_BMP_RUN_ROWS_H_

#include <memory>

#include "logo/BmpHeader.h"
#include "logo/PictureRows.h"

namespace brassfinch {

// The rows of a run-length coded bitmap (8-bit or 4-bit indices), decoded
// in the order stored, bottom row first. Rows equal to the one before go
// out with it in one batch, as runs or as colours.
class BmpRunRows : public PictureRows {
 public:
  // `file` is the open bitmap whose headers gave `format`; `control`, when
  // given, hears why the rows fail.
  BmpRunRows(std::unique_ptr<InputFile> file,
             const BmpFormat& format,
             JobControl* control);
  ~BmpRunRows() override;

  const PictureLayout& layout() const override { return layout_; }
  int Start(RowForm form, int32_t columns, int32_t rows) override;
  int NextRows(PictureRowBatch* out) override;
  int failed() const override { return failed_; }
  void MarkFailed() override { failed_ = 1; }

 private:
  int Fail();
  int CutShort();
  int DecodeRow(bool ahead, bool keep);
  // The runs of the next coded row into `runs`, and how many there are;
  // only kept rows are cut at the wanted columns.
  int DecodeRuns(PaletteRun* runs, int32_t* count, bool keep);
  // The parts of a row's codes: a run of one index (or two alternating
  // ones), a move right and down, literal indices. Each moves `x` on.
  class RowRuns;
  void AddRun(unsigned count, unsigned value, RowRuns* row, int32_t* x);
  int ReadDelta(int32_t* x, unsigned* down);
  int AddLiteral(unsigned literal, RowRuns* row, int32_t* x);
  void EndRow(int64_t blank_rows);
  void HandOut(PictureRowBatch* out, int64_t row, int32_t count);
  // The next byte of coded data; 0 at the end of the file. Called for
  // every byte, so the common case stays inline.
  int NextByte(unsigned* out) {
    if (stream_pos_ == stream_end_ && !ReadStreamBlock())
      return 0;
    *out = input_[stream_pos_++];
    return 1;
  }
  int ReadStreamBlock();

  std::unique_ptr<InputFile> file_;
  BmpFormat format_;
  PictureLayout layout_;
  JobControl* control_;
  int failed_ = 0;
  bool started_ = false;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  // Rows decoded so far.
  int32_t next_ = 0;

  // The rows as runs (at most one a column) and, unless they are handed
  // out as runs, as indices and as colours.
  bool as_runs_ = false;
  std::unique_ptr<PaletteRun[]> runs_;
  int32_t run_count_ = 0;
  std::unique_ptr<unsigned char[]> indices_;
  std::unique_ptr<unsigned char[]> pixels_;
  // A row decoded ahead, to see whether it equals the one before it.
  std::unique_ptr<PaletteRun[]> ahead_runs_;
  int32_t ahead_run_count_ = 0;
  std::unique_ptr<unsigned char[]> ahead_;
  bool have_ahead_ = false;
  int64_t ahead_row_ = 0;
  bool ahead_failed_ = false;
  // The coded data, read through a buffer.
  std::unique_ptr<unsigned char[]> input_;
  size_t stream_pos_ = 0;
  size_t stream_end_ = 0;
  int32_t carry_x_ = 0;
  int64_t blank_first_ = 0;
  int64_t blank_count_ = 0;
  bool finished_ = false;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_BMP_RUN_ROWS_H_
