#include "logo/BmpStoredRows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace brassfinch {
namespace {

// Rows are read in blocks of about this many bytes, at least one row.
constexpr size_t kBlockBytes = 256 * 1024;

// Channel values up to this many bits are scaled through a table.
constexpr int kMaxTableBits = 12;
constexpr size_t kTableSize = size_t{1} << kMaxTableBits;

std::unique_ptr<unsigned char[]> Allocate(size_t size) {
  return std::unique_ptr<unsigned char[]>(
      new (std::nothrow) unsigned char[size]);
}

// A channel value of `bits` bits scaled to 0 to 255, rounded to nearest
// (the maximum never divides a value exactly in half).
unsigned ScaleChannel(uint64_t value, int bits) {
  if (bits == 0)
    return 0;
  const uint64_t max = (uint64_t{1} << bits) - 1;
  return static_cast<unsigned>((value * 255 + max / 2) / max);
}

}  // namespace

BmpStoredRows::BmpStoredRows(std::unique_ptr<InputFile> file,
                             const BmpFormat& format)
    : owned_file_(std::move(file)), file_(owned_file_.get()), format_(format) {
  layout_.width = format_.width;
  layout_.height = format_.height;
  layout_.top_down = format_.top_down;
  layout_.pixel_bytes = 3;
  if (format_.encoding == BmpEncoding::kIndexed)
    layout_.index_bits = format_.bits_per_pixel;
  std::memcpy(layout_.palette, format_.palette, sizeof(layout_.palette));
  as_stored_ = format_.encoding == BmpEncoding::kRgb24;
  if (format_.encoding != BmpEncoding::kMasked)
    return;
  if (format_.bits_per_pixel == 32 && format_.masks[0] == 0xFF0000 &&
      format_.masks[1] == 0x00FF00 && format_.masks[2] == 0x0000FF) {
    layout_.pixel_bytes = 4;  // the stored bytes are blue, green, red, unused
    as_stored_ = true;
  }
  mask_scale_ = Allocate(3 * kTableSize);
  for (int c = 0; c < 3; ++c) {
    const uint32_t mask = format_.masks[c];
    mask_shift_[c] = mask ? std::countr_zero(mask) : 0;
    mask_bits_[c] = std::popcount(mask);
    if (mask_scale_ && mask_bits_[c] <= kMaxTableBits) {
      for (uint32_t v = 0; v < (1u << mask_bits_[c]); ++v)
        mask_scale_[c * kTableSize + v] =
            static_cast<unsigned char>(ScaleChannel(v, mask_bits_[c]));
    }
  }
  // Sixteen bits a pixel: few enough values to reduce each to its level
  // once, so that scaling looks up a pixel instead of unpacking it.
  if (format_.bits_per_pixel == 16 && mask_scale_) {
    word_levels_.reset(new (std::nothrow) uint16_t[65536]);
    if (word_levels_) {
      for (uint32_t value = 0; value < 65536; ++value) {
        unsigned level = 0;
        for (int c = 0; c < 3; ++c) {
          const uint32_t v = (value & format_.masks[c]) >> mask_shift_[c];
          // Red and blue count once, green twice.
          // Masks wider than the table are scaled as Convert scales them.
          const unsigned scaled = mask_bits_[c] <= kMaxTableBits
                                      ? mask_scale_[c * kTableSize + v]
                                      : ScaleChannel(v, mask_bits_[c]);
          level += (c == 1 ? 2u : 1u) * scaled;
        }
        word_levels_[value] = static_cast<uint16_t>(level);
      }
      layout_.index_bits = 16;
      layout_.word_levels = word_levels_.get();
    }
  }
}

BmpStoredRows::BmpStoredRows(const BmpStoredRows& whole,
                             int32_t first,
                             int32_t count)
    : file_(whole.file_),
      format_(whole.format_),
      layout_(whole.layout_),
      as_stored_(true),
      started_(true),
      columns_(whole.columns_),
      rows_(count),
      whole_rows_(true),
      first_stored_row_(whole.first_stored_row_ + first),
      block_rows_(std::min(whole.block_rows_, count)),
      input_size_(static_cast<size_t>(format_.row_bytes * block_rows_)) {}

BmpStoredRows::~BmpStoredRows() = default;

std::unique_ptr<PictureRows> BmpStoredRows::Band(int32_t first, int32_t count) {
  if (failed_ || !started_ || !whole_rows_ || !as_stored_ || first < 0 ||
      count <= 0 || first > rows_ - count || !file_->ReadsAtOnce())
    return nullptr;
  std::unique_ptr<BmpStoredRows> band(new (std::nothrow)
                                          BmpStoredRows(*this, first, count));
  if (!band)
    return nullptr;
  band->input_ = Allocate(band->input_size_);
  if (!band->input_)
    return nullptr;
  return band;
}

int BmpStoredRows::Fail() {
  failed_ = 1;
  return 0;
}

int BmpStoredRows::Start(RowForm form, int32_t columns, int32_t rows) {
  if (started_ || form == RowForm::kRuns || form == RowForm::kLevels ||
      (form == RowForm::kIndices && layout_.index_bits == 0))
    return Fail();
  if (format_.encoding == BmpEncoding::kMasked && !mask_scale_)
    return Fail();
  started_ = true;
  if (form == RowForm::kIndices)
    as_stored_ = true;
  columns_ = std::clamp(columns, 0, format_.width);
  rows_ = std::clamp(rows, 0, format_.height);
  next_ = 0;
  if (columns_ == 0 || rows_ == 0) {
    rows_ = 0;
    return 1;
  }
  if (!as_stored_) {
    pixels_ = Allocate(static_cast<size_t>(columns_) * 3);
    if (!pixels_)
      return Fail();
  }

  // The wanted rows are the first ones stored for a top-down picture and
  // the last ones otherwise.
  first_stored_row_ = format_.top_down ? 0 : format_.height - rows_;
  const uint64_t row_bytes = format_.row_bytes;
  whole_rows_ = columns_ == format_.width;
  if (whole_rows_) {
    // Whole rows lie one after another: read them in large blocks.
    block_rows_ = static_cast<int32_t>(
        std::clamp<uint64_t>(kBlockBytes / row_bytes, 1, rows_));
    input_size_ = static_cast<size_t>(row_bytes * block_rows_);
    block_count_ = block_next_ = 0;
  } else {
    input_size_ = static_cast<size_t>(
        (static_cast<uint64_t>(columns_) * format_.bits_per_pixel + 7) / 8);
  }
  input_ = Allocate(input_size_);
  if (!input_)
    return Fail();
  return 1;
}

int BmpStoredRows::ReadBlock() {
  const int32_t count = std::min(block_rows_, rows_ - next_);
  const uint64_t row_bytes = format_.row_bytes;
  const size_t want = static_cast<size_t>(row_bytes * count);
  const size_t got = file_->ReadAt(
      format_.data_offset + (first_stored_row_ + next_) * row_bytes,
      input_.get(), want);
  // The file's last row may come without its padding.
  const uint64_t needed =
      row_bytes * (count - 1) +
      (static_cast<uint64_t>(format_.width) * format_.bits_per_pixel + 7) / 8;
  if (got < needed)
    return 0;
  block_count_ = count;
  block_next_ = 0;
  return 1;
}

int BmpStoredRows::NextRows(PictureRowBatch* out) {
  out->runs = nullptr;
  out->run_count = 0;
  out->levels = nullptr;
  if (failed_ || !started_ || next_ >= rows_)
    return 0;
  const int64_t stored_row = first_stored_row_ + next_;
  const unsigned char* raw;
  int32_t count = 1;
  if (whole_rows_) {
    if (block_next_ == block_count_ && !ReadBlock())
      return Fail();
    raw = input_.get() + format_.row_bytes * block_next_;
    // Rows used as stored go out together, the rest of the block at once.
    if (as_stored_)
      count = block_count_ - block_next_;
    block_next_ += count;
  } else {
    if (!file_->Seek(format_.data_offset + format_.row_bytes * stored_row) ||
        file_->Read(input_.get(), input_size_) != input_size_)
      return Fail();
    raw = input_.get();
  }
  next_ += count;
  out->y = static_cast<int32_t>(
      format_.top_down ? stored_row : format_.height - 1 - stored_row);
  out->count = count;
  out->pixels = Convert(raw);
  out->stride = as_stored_ ? static_cast<size_t>(format_.row_bytes) : 0;
  return 1;
}

const unsigned char* BmpStoredRows::Convert(const unsigned char* raw) {
  if (as_stored_)
    return raw;
  unsigned char* out = pixels_.get();
  const int32_t count = columns_;
  if (format_.encoding == BmpEncoding::kIndexed) {
    const int bits = format_.bits_per_pixel;
    if (bits == 8) {
      for (int32_t x = 0; x < count; ++x)
        std::memcpy(out + 3 * x, format_.palette[raw[x]], 3);
      return out;
    }
    const unsigned mask = (1u << bits) - 1;
    for (int32_t x = 0; x < count; ++x) {
      const uint32_t bit = static_cast<uint32_t>(x) * bits;
      const unsigned index = raw[bit / 8] >> (8 - bits - bit % 8) & mask;
      std::memcpy(out + 3 * x, format_.palette[index], 3);
    }
    return out;
  }
  // Masked pixels of 16 or 32 bits.
  const int step = format_.bits_per_pixel / 8;
  for (int32_t x = 0; x < count; ++x) {
    const unsigned char* p = raw + step * x;
    uint32_t value = static_cast<uint32_t>(p[0] | p[1] << 8);
    if (step == 4)
      value |= static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3])
                                                       << 24;
    for (int c = 0; c < 3; ++c) {
      const uint32_t v = (value & format_.masks[c]) >> mask_shift_[c];
      // Out in blue, green, red order: red (c = 0) goes last.
      out[3 * x + 2 - c] = static_cast<unsigned char>(
          mask_bits_[c] <= kMaxTableBits ? mask_scale_[c * kTableSize + v]
                                         : ScaleChannel(v, mask_bits_[c]));
    }
  }
  return out;
}

}  // namespace brassfinch
