#include "logo/BmpDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace brassfinch {
namespace {

// Uncompressed rows are read in blocks of about this many bytes, at least
// one row; coded data is read through a buffer of kStreamBytes.
constexpr size_t kBlockBytes = 256 * 1024;
constexpr size_t kStreamBytes = 64 * 1024;

// Channel values up to this many bits are scaled through a table.
constexpr int kMaxTableBits = 12;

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

BitmapPicture::BitmapPicture() = default;
BitmapPicture::~BitmapPicture() = default;

int BitmapPicture::Open(Platform& platform, const char* path) {
  file_ = platform.OpenForReading(path);
  if (!file_)
    return 0;
  unsigned char head[kBmpHeadBytes];
  const size_t count = file_->Read(head, sizeof(head));
  if (!ParseBmpHeader(head, count, file_->Size(), &format_)) {
    file_.reset();
    return 0;
  }
  pixel_bytes_ = 3;
  as_stored_ = format_.encoding == BmpEncoding::kRgb24;
  if (format_.encoding == BmpEncoding::kMasked) {
    if (format_.bits_per_pixel == 32 && format_.masks[0] == 0xFF0000 &&
        format_.masks[1] == 0x00FF00 && format_.masks[2] == 0x0000FF) {
      pixel_bytes_ = 4;  // the stored bytes are blue, green, red, unused
      as_stored_ = true;
    }
    for (int c = 0; c < 3; ++c) {
      const uint32_t mask = format_.masks[c];
      mask_shift_[c] = mask ? std::countr_zero(mask) : 0;
      mask_bits_[c] = std::popcount(mask);
      if (mask_bits_[c] <= kMaxTableBits) {
        for (uint32_t v = 0; v < (1u << mask_bits_[c]); ++v)
          mask_scale_[c][v] =
              static_cast<unsigned char>(ScaleChannel(v, mask_bits_[c]));
      }
    }
  }
  return 1;
}

int BitmapPicture::Fail() {
  failed_ = 1;
  return 0;
}

int BitmapPicture::StartRows(int32_t columns, int32_t rows) {
  if (!file_ || started_)
    return Fail();
  started_ = true;
  columns_ = std::clamp(columns, 0, format_.width);
  rows_ = std::clamp(rows, 0, format_.height);
  next_ = 0;
  if (columns_ == 0 || rows_ == 0) {
    rows_ = 0;
    return 1;
  }

  if (!as_runs_) {
    pixels_ = Allocate(static_cast<size_t>(columns_) * 3);
    if (!pixels_)
      return Fail();
  }

  if (format_.encoding == BmpEncoding::kRle8 ||
      format_.encoding == BmpEncoding::kRle4) {
    // Every run holds at least one column.
    const size_t most = static_cast<size_t>(columns_);
    runs_.reset(new (std::nothrow) PaletteRun[most]);
    ahead_runs_.reset(new (std::nothrow) PaletteRun[most]);
    if (!as_runs_) {
      indices_ = Allocate(most);
      ahead_ = Allocate(most);
      if (!indices_ || !ahead_)
        return Fail();
    }
    input_ = Allocate(kStreamBytes);
    if (!runs_ || !ahead_runs_ || !input_ || !file_->Seek(format_.data_offset))
      return Fail();
    have_ahead_ = false;
    ahead_failed_ = false;
    input_size_ = kStreamBytes;
    stream_pos_ = stream_end_ = 0;
    finished_ = false;
    blank_count_ = 0;
    carry_x_ = 0;
    return 1;
  }

  // The wanted rows are the first ones stored for a top-down picture and
  // the last ones otherwise.
  first_stored_row_ = format_.top_down ? 0 : format_.height - rows_;
  const uint64_t row_bytes = format_.row_bytes;
  wanted_bytes_ =
      (static_cast<uint64_t>(columns_) * format_.bits_per_pixel + 7) / 8;
  whole_rows_ = columns_ == format_.width;
  if (whole_rows_) {
    // Whole rows lie one after another: read them in large blocks.
    block_rows_ = static_cast<int32_t>(
        std::clamp<uint64_t>(kBlockBytes / row_bytes, 1, rows_));
    input_size_ = static_cast<size_t>(row_bytes * block_rows_);
    block_count_ = block_next_ = 0;
    if (!file_->Seek(format_.data_offset + first_stored_row_ * row_bytes))
      return Fail();
  } else {
    input_size_ = static_cast<size_t>(wanted_bytes_);
  }
  input_ = Allocate(input_size_);
  if (!input_)
    return Fail();
  return 1;
}

int BitmapPicture::StartPackedRows(int32_t columns, int32_t rows) {
  if (format_.encoding != BmpEncoding::kIndexed || format_.bits_per_pixel != 1)
    return Fail();
  as_stored_ = true;
  return StartRows(columns, rows);
}

int BitmapPicture::StartRunRows(int32_t rows) {
  if (format_.encoding != BmpEncoding::kRle8 &&
      format_.encoding != BmpEncoding::kRle4)
    return Fail();
  as_runs_ = true;
  return StartRows(format_.width, rows);
}

int BitmapPicture::NextRows(BitmapRows* out) {
  out->runs = nullptr;
  out->run_count = 0;
  if (failed_ || !started_)
    return 0;
  if (format_.encoding == BmpEncoding::kRle8 ||
      format_.encoding == BmpEncoding::kRle4)
    return NextCodedRows(out);
  return NextStoredRow(out);
}

int BitmapPicture::ReadBlock() {
  const int32_t count = std::min(block_rows_, rows_ - next_);
  const uint64_t row_bytes = format_.row_bytes;
  const size_t want = static_cast<size_t>(row_bytes * count);
  const size_t got = file_->Read(input_.get(), want);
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

int BitmapPicture::NextStoredRow(BitmapRows* out) {
  if (next_ >= rows_)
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

const unsigned char* BitmapPicture::Convert(const unsigned char* raw) {
  unsigned char* out = pixels_.get();
  const int32_t count = columns_;
  if (as_stored_)
    return raw;
  switch (format_.encoding) {
    case BmpEncoding::kRgb24:
      return raw;
    case BmpEncoding::kIndexed: {
      const int bits = format_.bits_per_pixel;
      if (bits == 8) {
        ExpandIndices(raw, count);
        return out;
      }
      if (bits == 1) {
        // Eight pixels a byte, the first in the top bit.
        for (int32_t x = 0; x < count; ++x) {
          const unsigned index = raw[x / 8] >> (7 - x % 8) & 1u;
          std::memcpy(out + 3 * x, format_.palette[index], 3);
        }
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
    case BmpEncoding::kMasked: {
      const int step = format_.bits_per_pixel / 8;
      for (int32_t x = 0; x < count; ++x) {
        const unsigned char* p = raw + step * x;
        uint32_t value = static_cast<uint32_t>(p[0] | p[1] << 8);
        if (step == 4)
          value |= static_cast<uint32_t>(p[2]) << 16 |
                   static_cast<uint32_t>(p[3]) << 24;
        for (int c = 0; c < 3; ++c) {
          const uint32_t v = (value & format_.masks[c]) >> mask_shift_[c];
          // Out in blue, green, red order: red (c = 0) goes last.
          out[3 * x + 2 - c] = static_cast<unsigned char>(
              mask_bits_[c] <= kMaxTableBits ? mask_scale_[c][v]
                                             : ScaleChannel(v, mask_bits_[c]));
        }
      }
      return out;
    }
    case BmpEncoding::kRle8:
    case BmpEncoding::kRle4:
      break;
  }
  return out;
}

namespace {

bool SameRuns(const PaletteRun* a, const PaletteRun* b, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (a[i].end != b[i].end || a[i].index[0] != b[i].index[0] ||
        a[i].index[1] != b[i].index[1])
      return false;
  }
  return true;
}

void RunsToIndices(const PaletteRun* runs,
                   int32_t count,
                   unsigned char* indices) {
  int32_t x = 0;
  for (int32_t i = 0; i < count; ++i) {
    const PaletteRun& run = runs[i];
    if (run.index[0] == run.index[1]) {
      std::memset(indices + x, run.index[0], static_cast<size_t>(run.end - x));
    } else {
      for (int32_t k = 0; x + k < run.end; ++k)
        indices[x + k] = run.index[k % 2];
    }
    x = run.end;
  }
}

}  // namespace

void BitmapPicture::HandOutCoded(BitmapRows* out, int64_t row, int32_t count) {
  out->y = static_cast<int32_t>(format_.height - 1 - row);
  out->count = count;
  out->stride = 0;
  if (as_runs_) {
    out->pixels = nullptr;
    out->runs = runs_.get();
    out->run_count = run_count_;
  } else {
    ExpandIndices(indices_.get(), columns_);
    out->pixels = pixels_.get();
  }
}

void BitmapPicture::ExpandIndices(const unsigned char* indices, int32_t count) {
  unsigned char* out = pixels_.get();
  for (int32_t x = 0; x < count; ++x)
    std::memcpy(out + 3 * x, format_.palette[indices[x]], 3);
}

// Run-length coded rows are stored bottom-up and must be decoded in order;
// only the wanted ones are handed out.
//
// Lenient rules for damaged or unusual streams, as the common decoders
// have them:
// - pixels that the stream skips (with a delta, an early end of line or an
//   early end of bitmap) take palette index 0, as in a fresh bitmap;
// - a run or literal that goes past the end of its row is cut there; it
//   never wraps into the next row;
// - a delta past the last row, like an end of bitmap, ends the picture;
//   anything after the picture is complete is ignored;
// - a stream that ends before the picture is complete is damaged: the
//   picture is refused rather than drawn in part.
int BitmapPicture::NextCodedRows(BitmapRows* out) {
  const int64_t height = format_.height;
  // Rows stored at or after this one are among the wanted top rows.
  const int64_t first_wanted = height - rows_;
  for (;;) {
    int64_t row;
    if (have_ahead_) {
      // The row decoded ahead of the last batch, which it did not join.
      have_ahead_ = false;
      std::swap(runs_, ahead_runs_);
      std::swap(run_count_, ahead_run_count_);
      std::swap(indices_, ahead_);
      row = ahead_row_;
    } else {
      if (ahead_failed_)
        return Fail();
      if (blank_count_ > 0) {
        const int64_t first = std::max(blank_first_, first_wanted);
        const int64_t end = blank_first_ + blank_count_;
        blank_count_ = 0;
        if (first < end) {
          runs_[0] = PaletteRun{columns_, {0, 0}};
          run_count_ = 1;
          if (!as_runs_)
            RunsToIndices(runs_.get(), run_count_, indices_.get());
          HandOutCoded(out, first, static_cast<int32_t>(end - first));
          return 1;
        }
        continue;
      }
      if (finished_ || rows_ == 0)
        return 0;
      row = next_;
      if (!DecodeCodedRow(false, row >= first_wanted))
        return Fail();
      if (row < first_wanted)
        continue;
    }
    // The rows after it that are the same go out with it, as one batch:
    // pictures coded this way are mostly flat, and rows handed out
    // together are expanded and scaled once. A row that differs waits for
    // the next call, and so does a failure to decode one.
    int32_t count = 1;
    while (blank_count_ == 0 && !finished_ && next_ < height) {
      const int64_t ahead_row = next_;
      if (!DecodeCodedRow(true, true)) {
        ahead_failed_ = true;
        break;
      }
      // Runs are compared as they are: the same pixels coded another way
      // only go out in another batch.
      const bool same =
          as_runs_ ? ahead_run_count_ == run_count_ &&
                         SameRuns(ahead_runs_.get(), runs_.get(), run_count_)
                   : std::memcmp(ahead_.get(), indices_.get(),
                                 static_cast<size_t>(columns_)) == 0;
      if (!same) {
        have_ahead_ = true;
        ahead_row_ = ahead_row;
        break;
      }
      ++count;
    }
    HandOutCoded(out, row, count);
    return 1;
  }
}

int BitmapPicture::ReadStreamBlock() {
  stream_end_ = file_->Read(input_.get(), input_size_);
  stream_pos_ = 0;
  return stream_end_ != 0;
}

void BitmapPicture::EndCodedRow(int64_t blank_rows) {
  ++next_;
  const int64_t left = format_.height - next_;
  if (blank_rows >= left) {
    blank_rows = left;
    finished_ = true;
  }
  blank_first_ = next_;
  blank_count_ = blank_rows;
  next_ += static_cast<int32_t>(blank_rows);
}

int BitmapPicture::DecodeCodedRow(bool ahead, bool keep) {
  PaletteRun* runs = (ahead ? ahead_runs_ : runs_).get();
  int32_t* count = ahead ? &ahead_run_count_ : &run_count_;
  if (!DecodeRuns(runs, count, keep))
    return 0;
  if (keep && !as_runs_)
    RunsToIndices(runs, *count, (ahead ? ahead_ : indices_).get());
  return 1;
}

int BitmapPicture::DecodeRuns(PaletteRun* runs, int32_t* run_count, bool keep) {
  const bool four = format_.encoding == BmpEncoding::kRle4;
  const int32_t width = format_.width;
  // A row that is not kept is only walked through, to find the next one.
  const int32_t columns = keep ? columns_ : 0;
  int32_t x = carry_x_;
  carry_x_ = 0;
  // Columns up to `filled` are covered by the runs so far. Each run added
  // holds at least one column below `columns`, so there are at most
  // `columns` of them; runs of the same single index are joined.
  int32_t filled = 0;
  int32_t n = 0;
  auto add = [&](int32_t end, unsigned first, unsigned second) {
    end = std::min(end, columns);
    if (end <= filled)
      return;
    if (end - filled == 1)
      second = first;
    filled = end;
    if (first == second && n > 0 && runs[n - 1].index[0] == first &&
        runs[n - 1].index[1] == first) {
      runs[n - 1].end = end;
      return;
    }
    runs[n++] = PaletteRun{end,
                           {static_cast<unsigned char>(first),
                            static_cast<unsigned char>(second)}};
  };
  // Pixels that the stream skips take index 0.
  auto end_row = [&](int64_t blank_rows) {
    add(columns, 0, 0);
    *run_count = n;
    EndCodedRow(blank_rows);
  };
  unsigned count, value;
  for (;;) {
    if (!NextByte(&count) || !NextByte(&value))
      return 0;
    if (count > 0) {
      // A run: one index, or two alternating ones in 4-bit data.
      if (x < columns) {
        add(x, 0, 0);
        add(x + static_cast<int32_t>(count), four ? value >> 4 : value,
            four ? value & 15 : value);
      }
      x = std::min<int32_t>(x + count, width);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        end_row(0);
        return 1;
      case 1:  // end of bitmap
        end_row(format_.height);
        return 1;
      case 2: {  // delta: move right and down
        unsigned right, down;
        if (!NextByte(&right) || !NextByte(&down))
          return 0;
        x = std::min<int32_t>(x + right, width);
        if (down == 0)
          continue;
        carry_x_ = x;
        end_row(down - 1);
        return 1;
      }
      default: {  // `value` literal indices, padded to a 16-bit boundary
        const unsigned literal = value;
        const unsigned bytes = four ? (literal + 1) / 2 : literal;
        unsigned byte = 0;
        if (x < columns)
          add(x, 0, 0);
        for (unsigned i = 0; i < literal; ++i) {
          unsigned index;
          if (!four || i % 2 == 0) {
            if (!NextByte(&byte))
              return 0;
            index = four ? byte >> 4 : byte;
          } else {
            index = byte & 15;
          }
          if (x < columns)
            add(x + 1, index, index);
          if (x < width)
            ++x;
        }
        if (bytes % 2 && !NextByte(&byte))
          return 0;
        break;
      }
    }
  }
}

}  // namespace brassfinch
