#include "logo/BmpRunRows.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/JobControl.h"
#include "base/JobReasons.h"

namespace brassfinch {
namespace {

// Coded data is read through a buffer of this many bytes.
constexpr size_t kStreamBytes = 64 * 1024;

std::unique_ptr<unsigned char[]> Allocate(size_t size) {
  return std::unique_ptr<unsigned char[]>(
      new (std::nothrow) unsigned char[size]);
}

}  // namespace

BmpRunRows::BmpRunRows(std::unique_ptr<InputFile> file,
                       const BmpFormat& format,
                       JobControl* control)
    : file_(std::move(file)), format_(format), control_(control) {
  layout_.width = format_.width;
  layout_.height = format_.height;
  layout_.top_down = false;
  layout_.pixel_bytes = 3;
  layout_.offers_runs = true;
  std::memcpy(layout_.palette, format_.palette, sizeof(layout_.palette));
}

BmpRunRows::~BmpRunRows() = default;

int BmpRunRows::Fail() {
  failed_ = 1;
  return 0;
}

int BmpRunRows::CutShort() {
  if (control_)
    control_->SetReason(kReasonCutShort);
  return Fail();
}

int BmpRunRows::Start(RowForm form, int32_t columns, int32_t rows) {
  if (started_ || (form != RowForm::kColours && form != RowForm::kRuns))
    return Fail();
  started_ = true;
  as_runs_ = form == RowForm::kRuns;
  if (as_runs_)
    columns = format_.width;
  columns_ = std::clamp(columns, 0, format_.width);
  rows_ = std::clamp(rows, 0, format_.height);
  next_ = 0;
  if (columns_ == 0 || rows_ == 0) {
    rows_ = 0;
    return 1;
  }
  // Every run holds at least one column.
  const size_t most = static_cast<size_t>(columns_);
  runs_.reset(new (std::nothrow) PaletteRun[most]);
  ahead_runs_.reset(new (std::nothrow) PaletteRun[most]);
  if (!as_runs_) {
    pixels_ = Allocate(most * 3);
    indices_ = Allocate(most);
    ahead_ = Allocate(most);
    if (!pixels_ || !indices_ || !ahead_)
      return Fail();
  }
  input_ = Allocate(kStreamBytes);
  if (!runs_ || !ahead_runs_ || !input_ || !file_->Seek(format_.data_offset))
    return Fail();
  return 1;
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

void BmpRunRows::HandOut(PictureRowBatch* out, int64_t row, int32_t count) {
  out->y = static_cast<int32_t>(format_.height - 1 - row);
  out->count = count;
  out->stride = 0;
  if (as_runs_) {
    out->pixels = nullptr;
    out->runs = runs_.get();
    out->run_count = run_count_;
  } else {
    unsigned char* colours = pixels_.get();
    const unsigned char* indices = indices_.get();
    for (int32_t x = 0; x < columns_; ++x)
      std::memcpy(colours + 3 * x, format_.palette[indices[x]], 3);
    out->pixels = colours;
  }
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
int BmpRunRows::NextRows(PictureRowBatch* out) {
  out->runs = nullptr;
  out->run_count = 0;
  out->levels = nullptr;
  if (failed_ || !started_)
    return 0;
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
      // Coded rows fail only when the data ends before the picture does.
      if (ahead_failed_)
        return CutShort();
      if (blank_count_ > 0) {
        const int64_t first = std::max(blank_first_, first_wanted);
        const int64_t end = blank_first_ + blank_count_;
        blank_count_ = 0;
        if (first < end) {
          runs_[0] = PaletteRun{columns_, {0, 0}};
          run_count_ = 1;
          if (!as_runs_)
            RunsToIndices(runs_.get(), run_count_, indices_.get());
          HandOut(out, first, static_cast<int32_t>(end - first));
          return 1;
        }
        continue;
      }
      if (finished_ || rows_ == 0)
        return 0;
      row = next_;
      if (!DecodeRow(false, row >= first_wanted))
        return CutShort();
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
      if (!DecodeRow(true, true)) {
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
    HandOut(out, row, count);
    return 1;
  }
}

int BmpRunRows::ReadStreamBlock() {
  stream_end_ = file_->Read(input_.get(), kStreamBytes);
  stream_pos_ = 0;
  return stream_end_ != 0;
}

void BmpRunRows::EndRow(int64_t blank_rows) {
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

int BmpRunRows::DecodeRow(bool ahead, bool keep) {
  PaletteRun* runs = (ahead ? ahead_runs_ : runs_).get();
  int32_t* count = ahead ? &ahead_run_count_ : &run_count_;
  if (!DecodeRuns(runs, count, keep))
    return 0;
  if (keep && !as_runs_)
    RunsToIndices(runs, *count, (ahead ? ahead_ : indices_).get());
  return 1;
}

// The runs of one row as the codes give them, cut at the columns wanted.
// Each run added holds at least one column below `columns`, so there are
// at most `columns` of them; runs of the same single index are joined.
class BmpRunRows::RowRuns {
 public:
  RowRuns(PaletteRun* runs, int32_t columns) : runs_(runs), columns_(columns) {}

  int32_t columns() const { return columns_; }

  // Columns up to `end` take `first` and `second` in turn.
  void Add(int32_t end, unsigned first, unsigned second) {
    end = std::min(end, columns_);
    if (end <= filled_)
      return;
    if (end - filled_ == 1)
      second = first;
    filled_ = end;
    if (first == second && count_ > 0 && runs_[count_ - 1].index[0] == first &&
        runs_[count_ - 1].index[1] == first) {
      runs_[count_ - 1].end = end;
      return;
    }
    runs_[count_++] = PaletteRun{end,
                                 {static_cast<unsigned char>(first),
                                  static_cast<unsigned char>(second)}};
  }

  // Pixels that the stream skipped, up to `x`, take index 0.
  void SkipTo(int32_t x) { Add(x, 0, 0); }

  // The row's end: the rest of it takes index 0. The number of runs.
  int32_t Finish() {
    SkipTo(columns_);
    return count_;
  }

 private:
  PaletteRun* runs_;
  int32_t columns_;
  // Columns up to `filled_` are covered by the runs so far.
  int32_t filled_ = 0;
  int32_t count_ = 0;
};

int BmpRunRows::DecodeRuns(PaletteRun* runs, int32_t* run_count, bool keep) {
  // A row that is not kept is only walked through, to find the next one.
  RowRuns row(runs, keep ? columns_ : 0);
  int32_t x = carry_x_;
  carry_x_ = 0;
  auto finish = [&](int64_t blank_rows) {
    *run_count = row.Finish();
    EndRow(blank_rows);
    return 1;
  };
  for (;;) {
    unsigned count, value;
    if (!NextByte(&count) || !NextByte(&value))
      return 0;
    if (count > 0) {
      AddRun(count, value, &row, &x);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        return finish(0);
      case 1:  // end of bitmap
        return finish(format_.height);
      case 2: {  // delta: move right and down
        unsigned down;
        if (!ReadDelta(&x, &down))
          return 0;
        if (down == 0)
          continue;
        carry_x_ = x;
        return finish(down - 1);
      }
      default:  // `value` literal indices
        if (!AddLiteral(value, &row, &x))
          return 0;
        break;
    }
  }
}

void BmpRunRows::AddRun(unsigned count,
                        unsigned value,
                        RowRuns* row,
                        int32_t* x) {
  // One index, or two alternating ones in 4-bit data.
  const bool four = format_.encoding == BmpEncoding::kRle4;
  if (*x < row->columns()) {
    row->SkipTo(*x);
    row->Add(*x + static_cast<int32_t>(count), four ? value >> 4 : value,
             four ? value & 15 : value);
  }
  *x = std::min<int32_t>(*x + count, format_.width);
}

int BmpRunRows::ReadDelta(int32_t* x, unsigned* down) {
  unsigned right;
  if (!NextByte(&right) || !NextByte(down))
    return 0;
  *x = std::min<int32_t>(*x + right, format_.width);
  return 1;
}

int BmpRunRows::AddLiteral(unsigned literal, RowRuns* row, int32_t* x) {
  // Two indices a byte in 4-bit data; the bytes are padded to a 16-bit
  // boundary.
  const bool four = format_.encoding == BmpEncoding::kRle4;
  const unsigned bytes = four ? (literal + 1) / 2 : literal;
  unsigned byte = 0;
  if (*x < row->columns())
    row->SkipTo(*x);
  for (unsigned i = 0; i < literal; ++i) {
    unsigned index;
    if (!four || i % 2 == 0) {
      if (!NextByte(&byte))
        return 0;
      index = four ? byte >> 4 : byte;
    } else {
      index = byte & 15;
    }
    if (*x < row->columns())
      row->Add(*x + 1, index, index);
    if (*x < format_.width)
      ++*x;
  }
  return bytes % 2 == 0 || NextByte(&byte);
}

}  // namespace brassfinch
