/*
 * Runs the row-by-row protocol for the decoders that derive from it. Start checks the wanted form
 * and calls BeginRows once; each NextRows call then fetches one batch through DecodePassRow,
 * DecodeRows or DecodeFileRows, chosen by interlacing and form. Level batches share one row
 * buffer, so a batch must be used before the next call. A failure sticks: NextRows gives 0 from
 * then on, as it does at the end, and failed() tells the two apart.
 */
#include "logo/LevelRows.h"

#include <algorithm>
#include <new>

#include "base/JobControl.h"
#include "base/JobReasons.h"

namespace brassfinch {

LevelRows::LevelRows(JobControl* control) : control_(control) {
  layout_.offers_levels = true;
  layout_.top_down = true;
}

LevelRows::~LevelRows() = default;

// A null reason marks the failure without touching whatever reason is already set.
int LevelRows::Fail(const char* reason) {
  if (control_ && reason)
    control_->SetReason(reason);
  failed_ = 1;
  return 0;
}

int LevelRows::SetSize(int64_t width, int64_t height, bool interlaced) {
  if (width < 1 || height < 1)
    return Fail(kReasonEmptyPicture);
  if (width > kMaxPictureSide || height > kMaxPictureSide)
    return Fail(kReasonSideTooLong);
  layout_.width = static_cast<int32_t>(width);
  layout_.height = static_cast<int32_t>(height);
  interlaced_ = interlaced;
  return 1;
}

int LevelRows::Start(RowForm form, int32_t columns, int32_t rows) {
  const bool offered =
      form == RowForm::kLevels ||
      (!interlaced_ && form == RowForm::kIndices && layout_.index_levels) ||
      (!interlaced_ && form == RowForm::kColours && layout_.offers_colours);
  if (failed_ || started_ || !offered)
    return Fail(nullptr);
  started_ = true;
  form_ = form;
  columns_ = std::clamp(columns, 0, layout_.width);
  rows_ = std::clamp(rows, 0, layout_.height);
  levels_.reset(new (std::nothrow)
                    uint32_t[static_cast<size_t>(layout_.width)]);
  if (!levels_)
    return Fail(kReasonNoMemory);
  return BeginRows() ? 1 : Fail(nullptr);
}

int LevelRows::NextRows(PictureRowBatch* out) {
  out->pixels = nullptr;
  out->runs = nullptr;
  out->run_count = 0;
  out->levels = nullptr;
  out->stride = 0;
  out->count = 0;
  out->y = next_;
  out->column_first = 0;
  out->column_step = 0;
  out->progress_rows = -1;
  if (failed_ || !started_)
    return 0;
  if (interlaced_) {
    if (passes_done_)
      return 0;
    PassRow row;
    // A step of 0 would divide by zero in the progress sum below, and a negative first or count
    // would turn huge when cast to unsigned.
    if (!DecodePassRow(levels_.get(), rows_, &row) || row.step < 1 ||
        row.first < 0 || row.count < 0 || row.y < 0)
      return Fail(nullptr);
    // The row that reports done is still handed out; the call after it returns 0.
    passes_done_ = row.done;
    // Rows past the wanted ones are dropped.
    const int32_t count =
        row.y < rows_ ? std::min(row.count, rows_ - row.y) : 0;
    out->y = row.y;
    out->count = count;
    out->levels = levels_.get();
    out->column_first = row.first;
    out->column_step = row.step;
    RowSpan(&out->span_begin, &out->span_end, &out->outside_level);
    // Progress in rows' worth of the wanted pixels.
    const uint64_t width = static_cast<uint64_t>(layout_.width);
    const uint64_t before = pixels_done_ / width;
    // Counts the decoded columns, rounding up: width 10, first 1 and step 4 give (10 - 1 + 4 - 1)
    // / 4 = 3, for columns 1, 5 and 9. The test keeps width minus first from wrapping.
    if (row.first < layout_.width)
      pixels_done_ += static_cast<uint64_t>(count) *
                      ((width - static_cast<uint64_t>(row.first) +
                        static_cast<uint64_t>(row.step) - 1) /
                       static_cast<uint64_t>(row.step));
    out->progress_rows = static_cast<int32_t>(pixels_done_ / width - before);
    return 1;
  }
  if (next_ >= rows_)
    return 0;
  int32_t count = rows_ - next_;
  int decoded = 0;
  if (form_ == RowForm::kLevels) {
    decoded = DecodeRows(levels_.get(), &count);
    out->levels = levels_.get();
    RowSpan(&out->span_begin, &out->span_end, &out->outside_level);
  } else {
    decoded = DecodeFileRows(&out->pixels, &out->stride, &count);
  }
  // A decoder may return fewer rows than it was offered, but none or too many is a failure, so
  // next_ cannot pass rows_.
  if (!decoded || count < 1 || count > rows_ - next_)
    return Fail(nullptr);
  out->count = count;
  next_ += count;
  return 1;
}

}  // namespace brassfinch
