/*
 * Turns a stored picture upright while it is decoded in bands of up to 16 rows. Start is called
 * once, after any Shrink, and fixes the wanted columns and rows; NextRows then decodes one band a
 * call. Orientations 1 to 4 hand out the band buffer itself, mirrored in place where needed.
 * Orientations 5 to 8 copy the wanted pixels into a second buffer, handed out as one batch after
 * the last stored row. The first failure is kept and ends the reading.
 */
#include "logo/OrientedRows.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/ExifOrientation.h"

namespace brassfinch {
namespace {

// Stored rows decoded at a time: one band of a JPEG file's blocks at the
// most, and a chance to stop between bands.
constexpr int32_t kBandRows = 16;

void MirrorRow(unsigned char* row, int32_t width) {
  for (int32_t a = 0, b = width - 1; a < b; ++a, --b)
    std::swap_ranges(row + 3 * a, row + 3 * a + 3, row + 3 * b);
}

}  // namespace

OrientedRows::OrientedRows(std::unique_ptr<StoredColourRows> stored,
                           int orientation,
                           JobControl* control)
    : stored_(std::move(stored)),
      orientation_(orientation >= 1 && orientation <= 8 ? orientation : 1),
      control_(control) {
  layout_.pixel_bytes = 3;
  // Upside down (3) and mirrored top to bottom (4) come bottom row first.
  layout_.top_down = orientation_ != 3 && orientation_ != 4;
  SetLayoutSize();
}

OrientedRows::~OrientedRows() = default;

void OrientedRows::SetLayoutSize() {
  const bool side = OrientationTransposes(orientation_);
  layout_.width = side ? stored_->height() : stored_->width();
  layout_.height = side ? stored_->width() : stored_->height();
}

int OrientedRows::Fail(const char* reason) {
  if (control_ && reason)
    control_->SetReason(reason);
  failed_ = 1;
  return 0;
}

int32_t OrientedRows::Shrink(int32_t factor) {
  // Once started, the buffers are sized for the present stored size, so no further reduction is
  // taken.
  if (started_ || failed_)
    return 1;
  const int32_t applied = stored_->Shrink(factor);
  SetLayoutSize();
  return applied;
}

int OrientedRows::Start(RowForm form, int32_t columns, int32_t rows) {
  if (failed_ || started_ || form != RowForm::kColours)
    return Fail(nullptr);
  started_ = true;
  columns_ = std::clamp(columns, 0, layout_.width);
  rows_ = std::clamp(rows, 0, layout_.height);
  const size_t width = static_cast<size_t>(stored_->width());
  band_stride_ = width * 3;
  band_.reset(new (std::nothrow) unsigned char[band_stride_ * kBandRows]);
  if (!band_)
    return Fail(kReasonNoMemory);
  if (OrientationTransposes(orientation_)) {
    // Counted in 64 bits so that the product cannot wrap before it is compared; 2048 x 2048 is the
    // largest square that passes, at 3 bytes a pixel.
    const uint64_t pixels = static_cast<uint64_t>(columns_) * rows_;
    if (pixels > kMaxGatheredPixels)
      return Fail(TooLargeToRead<kMaxGatheredPixels, kUnitPixelsToTurn>());
    gathered_.reset(
        new (std::nothrow) unsigned char[std::max<uint64_t>(pixels, 1) * 3]());
    if (!gathered_)
      return Fail(kReasonNoMemory);
  }
  if (!stored_->Begin())
    return Fail(stored_->reason());
  return 1;
}

int OrientedRows::ReadBand(int32_t* count) {
  const int32_t most = std::min(kBandRows, stored_->height() - next_);
  // The count is checked as well as the result: none would keep NextRows from ever reaching the
  // end, and more than `most` would be read from beyond the band.
  if (!stored_->ReadRows(band_.get(), band_stride_, most, count) ||
      *count < 1 || *count > most)
    return Fail(stored_->reason() ? stored_->reason() : kReasonDamagedPicture);
  return 1;
}

// Puts the band's stored rows into the upright picture's wanted part.
void OrientedRows::Gather(int32_t count) {
  const int32_t width = stored_->width();
  const int32_t height = stored_->height();
  for (int32_t i = 0; i < count; ++i) {
    // With orientation 6 and a stored height of 100, stored row 0 is upright column 99; if 50
    // columns are wanted, stored rows 0 to 49 are skipped.
    const int32_t sy = next_ + i;
    // The upright column of this stored row, and the upright row of each
    // stored column (see ExifOrientation).
    const int32_t x =
        orientation_ == 5 || orientation_ == 8 ? sy : height - 1 - sy;
    if (x >= columns_)
      continue;
    const unsigned char* row = band_.get() + band_stride_ * i;
    const bool reversed = orientation_ == 7 || orientation_ == 8;
    for (int32_t y = 0; y < rows_; ++y) {
      const int32_t sx = reversed ? width - 1 - y : y;
      std::memcpy(gathered_.get() + (static_cast<size_t>(y) * columns_ + x) * 3,
                  row + 3 * static_cast<size_t>(sx), 3);
    }
  }
}

// A return of 1 may come with no rows, and the caller goes on calling; 0 is the end or a failure,
// which failed() tells apart.
int OrientedRows::NextRows(PictureRowBatch* out) {
  *out = PictureRowBatch();
  if (failed_ || !started_ || finished_)
    return 0;
  const int32_t height = stored_->height();
  if (next_ >= height) {
    finished_ = true;
    if (!stored_->Finish())
      return Fail(stored_->reason() ? stored_->reason()
                                    : kReasonDamagedPicture);
    if (!gathered_)
      return 0;
    // The upright picture's wanted part at once.
    out->y = 0;
    out->count = rows_;
    out->pixels = gathered_.get();
    out->stride = static_cast<size_t>(columns_) * 3;
    return rows_ > 0;
  }
  int32_t count = 0;
  if (!ReadBand(&count))
    return 0;
  if (gathered_) {
    Gather(count);
    next_ += count;
    out->y = 0;
    return 1;  // no rows yet
  }
  // The whole stored row is mirrored, not just columns_ of it, since the upright left edge comes
  // from the stored right end.
  if (orientation_ == 2 || orientation_ == 3) {
    for (int32_t i = 0; i < count; ++i)
      MirrorRow(band_.get() + band_stride_ * i, stored_->width());
  }
  // These pixels last only until the next call, which decodes over them.
  out->pixels = band_.get();
  out->stride = band_stride_;
  // For a height of 40 stored bottom row first, the first band of 16 starts at y = 39 and the next
  // at 23.
  if (layout_.top_down) {
    out->y = next_;
    out->count = count;
  } else {
    // Bottom row first: the band's rows go upwards from its first.
    out->y = height - 1 - next_;
    out->count = count;
  }
  next_ += count;
  return 1;
}

}  // namespace brassfinch
