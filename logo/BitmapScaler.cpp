#include "logo/BitmapScaler.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace brassfinch {

BitmapScaler::BitmapScaler() = default;
BitmapScaler::~BitmapScaler() = default;

int BitmapScaler::Start(int32_t source_width,
                        int32_t source_height,
                        int32_t target_width,
                        int32_t target_height,
                        int pixel_bytes) {
  source_width_ = std::clamp(source_width, 1, 65535);
  source_height_ = std::clamp(source_height, 1, 65535);
  target_width_ = std::clamp(target_width, 1, kMaxTargetWidth);
  target_height_ = std::clamp(target_height, 1, kMaxTargetHeight);
  pixel_bytes_ = pixel_bytes == 4 ? 4 : 3;
  position_ = 0;
  rows_done_ = 0;
  sum_count_ = static_cast<size_t>(source_width_) * pixel_bytes_;
  sums_.reset(new (std::nothrow) uint32_t[sum_count_]);
  if (!sums_)
    return 0;
  std::memset(sums_.get(), 0, sum_count_ * sizeof(uint32_t));
  return 1;
}

void BitmapScaler::AddRows(const unsigned char* pixels, int32_t count) {
  if (!sums_ || count <= 0)
    return;
  // Source row k spans [k * target_height, (k + 1) * target_height) and
  // target row r spans [r * source_height, (r + 1) * source_height); each
  // piece of overlap weighs as much as it is long.
  const uint64_t total =
      static_cast<uint64_t>(source_height_) * target_height_;
  const uint64_t end = std::min<uint64_t>(
      position_ + static_cast<uint64_t>(count) * target_height_, total);
  while (position_ < end) {
    const uint64_t row_end =
        static_cast<uint64_t>(rows_done_ + 1) * source_height_;
    const uint64_t piece = std::min(end, row_end) - position_;
    // A piece is at most one target row long, so no sum exceeds
    // 255 x source_height.
    Accumulate(pixels, static_cast<uint32_t>(piece));
    position_ += piece;
    if (position_ == row_end)
      FinishRow();
  }
}

void BitmapScaler::Accumulate(const unsigned char* pixels, uint32_t weight) {
  uint32_t* sums = sums_.get();
  const size_t count = sum_count_;
  size_t i = 0;
  // Fixed-length inner blocks, which compilers turn into vector code.
  constexpr size_t kLanes = 16;
  for (; i + kLanes <= count; i += kLanes) {
    for (size_t k = 0; k < kLanes; ++k)
      sums[i + k] += weight * pixels[i + k];
  }
  for (; i < count; ++i)
    sums[i] += weight * pixels[i];
}

void BitmapScaler::FinishRow() {
  // Source pixel i spans [i * target_width, (i + 1) * target_width) and
  // target pixel j spans [j * source_width, (j + 1) * source_width). A
  // target pixel's weights add up to source_width x source_height, so it is
  // black when its weighted sum of red + 2 x green + blue is below
  // kDarkBelow times that.
  const uint64_t source_width = static_cast<uint64_t>(source_width_);
  const uint64_t target_width = static_cast<uint64_t>(target_width_);
  const uint64_t threshold =
      static_cast<uint64_t>(kDarkBelow) * source_width * source_height_;
  const uint32_t* sums = sums_.get();
  unsigned char* dark = dark_ + rows_done_ * kMaxTargetWidth;
  uint64_t position = 0;
  uint64_t sum = 0;
  size_t i = 0;
  int32_t j = 0;
  while (j < target_width_) {
    const uint64_t pixel_end = (i + 1) * target_width;
    const uint64_t column_end = (j + 1) * source_width;
    const uint64_t piece_end = std::min(pixel_end, column_end);
    const uint32_t* s = sums + i * pixel_bytes_;
    const uint64_t level = uint64_t{s[0]} + 2 * uint64_t{s[1]} + s[2];
    sum += (piece_end - position) * level;
    position = piece_end;
    if (position == pixel_end)
      ++i;
    if (position == column_end) {
      dark[j] = sum < threshold;
      sum = 0;
      ++j;
    }
  }
  std::memset(sums_.get(), 0, sum_count_ * sizeof(uint32_t));
  ++rows_done_;
}

}  // namespace brassfinch
