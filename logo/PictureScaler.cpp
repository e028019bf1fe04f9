#include "logo/PictureScaler.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace brassfinch {
namespace {

// Whole rows are summed in 16 bits: this many of them cannot overflow.
constexpr int32_t kMaxWholeRows = 65535 / 255;
// Whole rows are added this many at a time where the data allows.
constexpr uint64_t kGroupRows = 8;
// Level rows summed per pixel: this many of them cannot pass 2^32.
constexpr int32_t kMaxLevelRows = 16384;

}  // namespace

PictureScaler::PictureScaler() = default;
PictureScaler::~PictureScaler() = default;

int PictureScaler::Start(int32_t source_width,
                         int32_t source_height,
                         int32_t target_width,
                         int32_t target_height,
                         int pixel_bytes) {
  source_width_ = std::clamp(source_width, 1, 65535);
  source_height_ = std::clamp(source_height, 1, 65535);
  target_width_ = std::clamp(target_width, 1, kMaxTargetWidth);
  target_height_ = std::clamp(target_height, 1, kMaxTargetHeight);
  pixel_bytes_ = pixel_bytes == 4 ? 4 : 3;
  started_ = false;
  position_ = 0;
  rows_done_ = 0;
  whole_rows_ = 0;
  have_pixel_rows_ = false;
  level_sums_.reset();
  level_rows_ = 0;
  std::memset(run_sums_, 0, sizeof(run_sums_));
  // Per-byte sums only for colour rows.
  const bool colours = pixel_bytes > 0;
  sum_count_ = colours ? static_cast<size_t>(source_width_) * pixel_bytes_ : 0;
  // Whole-row sums come in blocks of 16.
  whole_count_ = (sum_count_ + 15) & ~size_t{15};
  whole_sums_.reset();
  weighted_sums_.reset();
  if (colours) {
    whole_sums_.reset(new (std::nothrow) uint16_t[whole_count_]);
    weighted_sums_.reset(new (std::nothrow) uint32_t[sum_count_]);
  }
  if (!sums_)
    sums_.reset(new (std::nothrow)
                    uint64_t[kMaxTargetWidth * kMaxTargetHeight]);
  if (!sums_ || (colours && (!whole_sums_ || !weighted_sums_))) {
    whole_sums_.reset();
    weighted_sums_.reset();
    return 0;
  }
  if (colours) {
    std::memset(whole_sums_.get(), 0, whole_count_ * sizeof(uint16_t));
    std::memset(weighted_sums_.get(), 0, sum_count_ * sizeof(uint32_t));
  }
  // Rows added at their places add into these.
  std::memset(sums_.get(), 0,
              sizeof(uint64_t) * kMaxTargetWidth * kMaxTargetHeight);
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
  started_ = true;
  return 1;
}

void PictureScaler::StartAtRow(int32_t row) {
  position_ = static_cast<uint64_t>(std::clamp(row, 0, source_height_)) *
              static_cast<uint64_t>(target_height_);
  rows_done_ = static_cast<int32_t>(position_ / source_height_);
}

void PictureScaler::FinishBand() {
  // Rows added since the current target row began are still in the
  // per-byte and per-column sums.
  if (started_ && rows_done_ < target_height_ &&
      position_ > static_cast<uint64_t>(rows_done_) * source_height_)
    FinishRow();
}

void PictureScaler::AddBand(const PictureScaler& band) {
  if (!sums_ || !band.sums_)
    return;
  const size_t count = static_cast<size_t>(kMaxTargetWidth) * target_height_;
  for (size_t i = 0; i < count; ++i)
    sums_[i] += band.sums_[i];
  rows_done_ = target_height_;
}

void PictureScaler::AddRows(const unsigned char* pixels,
                            size_t stride,
                            int32_t count) {
  if (!started_ || !weighted_sums_ || count <= 0)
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

void PictureScaler::SetPalette(const unsigned char (&palette)[256][3]) {
  index_bits_ = 0;
  for (int i = 0; i < 256; ++i) {
    const unsigned char* p = palette[i];
    palette_levels_[i] = p[2] + 2u * p[1] + p[0];
  }
}

void PictureScaler::SetIndexLevels(const uint32_t* levels) {
  index_bits_ = 0;
  // Levels that are all 257 times a level in 8-bit channels (colours
  // without partial transparency) are summed as those: the averages are
  // the same, and the sums per byte value narrower.
  constexpr uint32_t scale = kLevelDarkBelow / kDarkBelow;
  const bool narrow = std::all_of(levels, levels + 256,
                                  [](uint32_t l) { return l % scale == 0; });
  for (int i = 0; i < 256; ++i)
    palette_levels_[i] = narrow ? levels[i] / scale : levels[i];
  level_scale_ = narrow ? 1 : scale;
}

void PictureScaler::AddRunRows(const PaletteRun* runs,
                               int32_t run_count,
                               int32_t count) {
  if (!started_ || count <= 0)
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

void PictureScaler::AddLevelRows(const uint32_t* levels,
                                 size_t stride,
                                 int32_t count,
                                 int32_t span_begin,
                                 int32_t span_end,
                                 uint32_t outside) {
  if (!started_ || count <= 0)
    return;
  const uint64_t total = static_cast<uint64_t>(source_height_) * target_height_;
  const uint64_t height = static_cast<uint64_t>(target_height_);
  const bool whole_width = span_begin <= 0 && span_end >= source_width_;
  const size_t width = static_cast<size_t>(source_width_);
  while (count > 0 && position_ < total) {
    // Equal rows go in at once.
    const int32_t rows = stride == 0 ? count : 1;
    const uint64_t row_end =
        static_cast<uint64_t>(rows_done_ + 1) * source_height_;
    const uint64_t whole = (row_end - position_) / height;
    if (whole_width && whole > 0 && HaveLevelSums()) {
      // Rows that lie whole in the current target row weigh alike: they
      // are summed per pixel, and go across the columns once, when the
      // target row ends.
      if (level_rows_ == kMaxLevelRows)
        FoldLevelSums();
      const int32_t added = static_cast<int32_t>(std::min<uint64_t>(
          {static_cast<uint64_t>(rows), whole,
           static_cast<uint64_t>(kMaxLevelRows - level_rows_)}));
      AddLevels(level_sums_.get(), levels, width, static_cast<uint32_t>(added));
      level_rows_ += added;
      position_ += height * static_cast<uint64_t>(added);
      if (position_ == row_end)
        FinishRow();
      if (stride != 0)
        levels += stride;
      count -= added;
      continue;
    }
    LevelRowAcross(levels, 0, 1, span_begin, span_end, outside);
    AddRowLevels(rows);
    levels += stride;
    count -= rows;
  }
}

bool PictureScaler::HaveLevelSums() {
  if (!level_sums_)
    level_sums_.reset(new (std::nothrow)
                          uint32_t[static_cast<size_t>(source_width_)]());
  return level_sums_ != nullptr;
}

// Adds the per-pixel sums of whole level rows across the columns into the
// current target row.
void PictureScaler::FoldLevelSums() {
  if (level_rows_ == 0)
    return;
  uint64_t across[kMaxTargetWidth];
  const LevelSums sums{spans_,
                       target_width_,
                       static_cast<uint64_t>(source_width_),
                       static_cast<uint64_t>(target_width_),
                       0,
                       1,
                       0,
                       static_cast<size_t>(source_width_),
                       0,
                       across};
  LevelSumsRowLevels(level_sums_.get(), sums);
  const uint64_t height = static_cast<uint64_t>(target_height_);
  for (int32_t j = 0; j < target_width_; ++j)
    run_sums_[j] += height * across[j];
  std::memset(level_sums_.get(), 0,
              sizeof(uint32_t) * static_cast<size_t>(source_width_));
  level_rows_ = 0;
}

// Sets row_levels_ from the columns first, first + step, ... of a row of
// levels, each weighing as it would in the whole row; with step 1, only
// [span_begin, span_end) may differ from `outside`.
void PictureScaler::LevelRowAcross(const uint32_t* levels,
                                   int32_t first,
                                   int32_t step,
                                   int32_t span_begin,
                                   int32_t span_end,
                                   uint32_t outside) {
  const LevelSums sums{spans_,
                       target_width_,
                       static_cast<uint64_t>(source_width_),
                       static_cast<uint64_t>(target_width_),
                       static_cast<size_t>(first),
                       static_cast<size_t>(step),
                       static_cast<size_t>(std::max(span_begin, 0)),
                       static_cast<size_t>(std::max(span_end, 0)),
                       outside,
                       row_levels_};
  LevelRowLevels(levels, sums);
}

void PictureScaler::AddLevelRowsAt(int32_t y,
                                   const uint32_t* levels,
                                   int32_t count,
                                   int32_t first,
                                   int32_t step,
                                   int32_t span_begin,
                                   int32_t span_end,
                                   uint32_t outside) {
  if (!started_ || count <= 0 || y < 0 || y >= source_height_ || first < 0 ||
      step < 1)
    return;
  count = std::min(count, source_height_ - y);
  LevelRowAcross(levels, first, step, span_begin, span_end, outside);
  // The rows span [y, y + count) x target_height in the units of
  // AddRowLevels; each target row they overlap takes them weighted by the
  // overlap.
  const uint64_t source_height = static_cast<uint64_t>(source_height_);
  const uint64_t begin = static_cast<uint64_t>(y) * target_height_;
  const uint64_t end = begin + static_cast<uint64_t>(count) * target_height_;
  for (uint64_t row = begin / source_height; row * source_height < end; ++row) {
    const uint64_t piece = std::min(end, (row + 1) * source_height) -
                           std::max(begin, row * source_height);
    uint64_t* out = sums_.get() + row * kMaxTargetWidth;
    for (int32_t j = 0; j < target_width_; ++j)
      out[j] += piece * row_levels_[j];
  }
  rows_done_ = target_height_;
}

void PictureScaler::SetIndexBits(int bits) {
  index_bits_ = bits;
  MakeByteLevels(palette_levels_, bits, &byte_levels_);
}

void PictureScaler::OneBitRowLevels(const unsigned char* row) {
  const OneBitSums sums{spans_,
                        target_width_,
                        static_cast<uint64_t>(source_width_),
                        static_cast<uint64_t>(target_width_),
                        palette_levels_[0],
                        palette_levels_[1],
                        row_levels_};
  brassfinch::OneBitRowLevels(row, sums);
}

void PictureScaler::AddIndexRows(const unsigned char* rows,
                                 size_t stride,
                                 int32_t count,
                                 int bits) {
  if (!started_ || count <= 0 ||
      (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) ||
      (bits == 16 && !word_levels_))
    return;
  if (bits == 16) {
    index_bits_ = 16;
    // Looking costs about as much as a million pixels' look-ups.
    constexpr uint64_t kFieldsFrom = uint64_t{1} << 20;
    if (word_fields_found_ == 0 &&
        static_cast<uint64_t>(source_width_) * source_height_ >= kFieldsFrom &&
        ChosenKernelForms() >= KernelForms::kAvx512) {
      word_fields_found_ = MakeWordFields(word_levels_, &word_fields_) ? 1 : -1;
    }
  } else if (bits != index_bits_) {
    SetIndexBits(bits);
  }
  IndexSums sums{spans_,
                 target_width_,
                 static_cast<uint64_t>(source_width_),
                 static_cast<uint64_t>(target_width_),
                 bits,
                 palette_levels_,
                 &byte_levels_,
                 word_levels_,
                 row_levels_};
  if (word_fields_found_ > 0)
    sums.word_fields = &word_fields_;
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
    // Rows that lie whole in the current target row weigh alike: their
    // levels are summed together, a few at a time.
    const uint64_t row_end =
        static_cast<uint64_t>(rows_done_ + 1) * source_height_;
    const int32_t together =
        bits == 16 || stride == 0
            ? 1
            : static_cast<int32_t>(std::min<uint64_t>(
                  {(row_end - position_) / target_height_,
                   static_cast<uint64_t>(count), kRowsTogether}));
    if (together > 1) {
      IndexRowsLevels(rows, stride, together, sums);
      AddSummedRows(together);
      rows += together * stride;
      count -= together;
      continue;
    }
    IndexRowLevels(rows, sums);
    AddRowLevels(equal);
    rows += stride;
    count -= equal;
  }
}

// Adds row_levels_, the summed levels of `count` rows that lie whole in the
// current target row, across the target columns.
void PictureScaler::AddSummedRows(int32_t count) {
  const uint64_t height = static_cast<uint64_t>(target_height_);
  for (int32_t j = 0; j < target_width_; ++j)
    run_sums_[j] += height * row_levels_[j];
  position_ += static_cast<uint64_t>(count) * height;
  if (position_ == static_cast<uint64_t>(rows_done_ + 1) * source_height_)
    FinishRow();
}

// Walks `count` equal rows down the target rows from the current position:
// source row k spans [k * target_height, (k + 1) * target_height) and
// target row r spans [r * source_height, (r + 1) * source_height).
// `add_piece` takes each piece of their overlap with a target row, which
// weighs as much as it is long (at most target_height), before the target
// row it lies in is finished.
template <typename AddPiece>
void PictureScaler::AddPieces(int32_t count, AddPiece add_piece) {
  const uint64_t total = static_cast<uint64_t>(source_height_) * target_height_;
  const uint64_t end = std::min<uint64_t>(
      position_ + static_cast<uint64_t>(count) * target_height_, total);
  while (position_ < end) {
    const uint64_t row_end =
        static_cast<uint64_t>(rows_done_ + 1) * source_height_;
    const uint64_t piece = std::min(end, row_end) - position_;
    add_piece(piece);
    position_ += piece;
    if (position_ == row_end)
      FinishRow();
  }
}

// Adds row_levels_, the levels of one row across the target columns, as
// `count` rows.
void PictureScaler::AddRowLevels(int32_t count) {
  AddPieces(count, [this](uint64_t piece) {
    for (int32_t j = 0; j < target_width_; ++j)
      run_sums_[j] += piece * row_levels_[j];
  });
}

// Adds to row_levels_ a run spanning [begin, end) in the units of Start,
// whose pixels have levels `first` and `second` in turn. A target column
// takes each level times the length of its pixels that lie in the column.
void PictureScaler::AddRunLevels(uint64_t begin,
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

void PictureScaler::AddEqualRows(const unsigned char* pixels, int32_t count) {
  AddPieces(count, [this, pixels](uint64_t piece) {
    // A piece is at most one target row long, so no sum exceeds
    // 255 x source_height.
    if (piece == static_cast<uint64_t>(target_height_)) {
      AddWholeRows(pixels, 0, 1);
    } else {
      have_pixel_rows_ = true;
      AddWeightedBytes(weighted_sums_.get(), pixels, sum_count_,
                       static_cast<uint32_t>(piece));
    }
  });
}

void PictureScaler::AddWholeRows(const unsigned char* pixels,
                                 size_t stride,
                                 int32_t count) {
  have_pixel_rows_ = true;
  if (whole_rows_ + count > kMaxWholeRows)
    FoldWholeRows();
  whole_rows_ += count;
  uint16_t* sums = whole_sums_.get();
  for (int rows = 8; count > 0; rows /= 2) {
    for (; count >= rows; count -= rows, pixels += rows * stride)
      AddByteRows(sums, pixels, stride, rows, sum_count_);
  }
}

void PictureScaler::FoldWholeRows() {
  const uint32_t weight = static_cast<uint32_t>(target_height_);
  uint32_t* weighted = weighted_sums_.get();
  const uint16_t* whole = whole_sums_.get();
  FoldWholeSums(weighted, whole, sum_count_, weight);
  std::memset(whole_sums_.get(), 0, whole_count_ * sizeof(uint16_t));
  whole_rows_ = 0;
}

// red + 2 x green + blue of one source pixel, summed over the current
// target row with the vertical weights, once the whole rows are folded in.
uint64_t PictureScaler::Level(size_t pixel) const {
  const uint32_t* w = weighted_sums_.get() + pixel * pixel_bytes_;
  return uint64_t{w[0]} + 2 * uint64_t{w[1]} + w[2];
}

uint64_t PictureScaler::divisor() const {
  // A target pixel's weights add up to source_width x source_height.
  return static_cast<uint64_t>(source_width_) *
         static_cast<uint64_t>(source_height_) * level_scale_;
}

void PictureScaler::FinishRow() {
  FoldLevelSums();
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
