#include "logo/LevelRows.h"

#include <algorithm>
#include <new>

#include "base/JobControl.h"

namespace brassfinch {
namespace {

// Rows decoded and dropped, or interlaced pieces decoded, between two
// chances to stop.
constexpr int kPiecesPerBatch = 64;

}  // namespace

LevelRows::LevelRows(JobControl* control) : control_(control) {
  layout_.offers_levels = true;
  layout_.top_down = true;
}

LevelRows::~LevelRows() = default;

int LevelRows::Fail(const char* reason) {
  if (control_ && reason)
    control_->SetReason(reason);
  failed_ = 1;
  return 0;
}

int LevelRows::SetSize(int64_t width, int64_t height, bool interlaced) {
  if (width < 1 || height < 1)
    return Fail("an empty picture");
  if (width > kMaxPictureSide || height > kMaxPictureSide)
    return Fail("larger than 65535 pixels a side");
  if (interlaced &&
      static_cast<uint64_t>(width * height) > kMaxInterlacedPixels)
    return Fail("interlaced and larger than 4,194,304 pixels");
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
  const size_t width = static_cast<size_t>(layout_.width);
  const size_t count =
      interlaced_ ? width * static_cast<size_t>(layout_.height) : width;
  levels_.reset(new (std::nothrow) uint32_t[count]);
  if (!levels_)
    return Fail("too large for the memory at hand");
  return BeginRows() ? 1 : Fail(nullptr);
}

int LevelRows::NextRows(BitmapRows* out) {
  out->pixels = nullptr;
  out->runs = nullptr;
  out->run_count = 0;
  out->levels = nullptr;
  out->stride = 0;
  out->count = 0;
  out->y = next_;
  if (failed_ || !started_ || next_ >= layout_.height)
    return 0;
  const size_t width = static_cast<size_t>(layout_.width);
  if (interlaced_) {
    if (!gathered_) {
      for (int i = 0; i < kPiecesPerBatch && !gathered_; ++i) {
        if (!DecodePiece(levels_.get(), &gathered_))
          return Fail(nullptr);
      }
      return 1;
    }
    // The wanted rows together, from the picture held.
    RowSpan(&out->span_begin, &out->span_end, &out->outside_level);
    out->count = rows_;
    out->levels = levels_.get();
    out->stride = width;
    next_ = layout_.height;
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
    decoded = DecodeFileRows(&out->pixels, &count);
  }
  if (!decoded || count < 1 || count > rows_ - next_)
    return Fail(nullptr);
  out->count = count;
  next_ += count;
  return 1;
}

}  // namespace brassfinch
