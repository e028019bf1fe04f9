#include "logo/PictureBands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "base/JobControl.h"
#include "base/JobReasons.h"

namespace brassfinch {
namespace {

// A band is worth a thread of its own from about this many bytes of rows.
constexpr uint64_t kBandBytes = 4 * 1024 * 1024;

// The part of a batch of rows that lies in the picture's rows [top, top +
// height): its first row and how many follow. 0 rows when none does.
void RowsInside(const PictureRowBatch& batch,
                bool top_down,
                int32_t top,
                int32_t height,
                int32_t* first,
                int32_t* count) {
  int32_t begin, end;
  if (top_down) {
    begin = top - batch.y;
    end = top + height - batch.y;
  } else {
    begin = batch.y - (top + height) + 1;
    end = batch.y - top + 1;
  }
  begin = std::max(begin, 0);
  end = std::min(end, batch.count);
  *first = begin;
  *count = std::max(end - begin, 0);
}

// Runs of palette indices cut to start at column `left`: a run across it
// keeps the order of its two indices from where it began.
void CutRuns(const PaletteRun* runs,
             int32_t run_count,
             int32_t left,
             std::vector<PaletteRun>* out) {
  out->clear();
  int32_t start = 0;
  for (int32_t i = 0; i < run_count; ++i) {
    const PaletteRun& run = runs[i];
    if (run.end > left) {
      PaletteRun cut = run;
      cut.end = run.end - left;
      if (start < left && (left - start) % 2)
        std::swap(cut.index[0], cut.index[1]);
      out->push_back(cut);
    }
    start = std::max(start, run.end);
  }
}

// One band of rows: its own source and sums, and how many of its rows
// have been added, for the progress line.
struct Band {
  std::unique_ptr<PictureRows> rows;
  PictureScaler scaler;
  std::atomic<int64_t> done{0};
};

// Adds the band's rows until they end or `stop` is set, and sets it when
// they cannot be read: the other bands are then of no use. `between` is
// called before each block; it gives false to stop.
template <typename Between>
void ReadBand(const StretchPart& part,
              Band& band,
              std::atomic<bool>& stop,
              Between between) {
  std::vector<PaletteRun> cut_runs;
  PictureRowBatch batch;
  while (!stop.load(std::memory_order_relaxed) && between() &&
         band.rows->NextRows(&batch)) {
    AddBatch(part, batch, &band.scaler, &cut_runs);
    band.done.fetch_add(batch.count, std::memory_order_relaxed);
  }
  if (band.rows->failed())
    stop.store(true, std::memory_order_relaxed);
  band.scaler.FinishBand();
}

}  // namespace

int StartScaler(const StretchPart& part, PictureScaler* scaler) {
  const PictureLayout& layout = *part.layout;
  const PlacedRectangle& place = part.place;
  if (!scaler->Start(place.source_width, place.source_height,
                     place.target_width, place.target_height,
                     part.form == RowForm::kColours ? layout.pixel_bytes : 0))
    return 0;
  scaler->SetPalette(layout.palette);
  scaler->SetWordLevels(layout.word_levels);
  if (part.form == RowForm::kLevels)
    scaler->UseLevels();
  if (part.form == RowForm::kIndices && layout.index_levels)
    scaler->SetIndexLevels(layout.index_levels);
  return 1;
}

void AddBatch(const StretchPart& part,
              const PictureRowBatch& batch,
              PictureScaler* scaler,
              std::vector<PaletteRun>* cut_runs) {
  const PictureLayout& layout = *part.layout;
  const PlacedRectangle& place = part.place;
  int32_t first, count;
  RowsInside(batch, layout.top_down, place.source_y, place.source_height,
             &first, &count);
  if (count == 0)
    return;
  const size_t left = static_cast<size_t>(place.source_x);
  if (batch.runs) {
    CutRuns(batch.runs, batch.run_count, place.source_x, cut_runs);
    scaler->AddRunRows(cut_runs->data(), static_cast<int32_t>(cut_runs->size()),
                       count);
  } else if (batch.levels && batch.column_step > 0) {
    // A pass row of an interlaced picture, at its place in the part used.
    const int32_t step = batch.column_step;
    const int32_t column =
        ((batch.column_first - place.source_x) % step + step) % step;
    scaler->AddLevelRowsAt(
        batch.y + first - place.source_y, batch.levels + left, count, column,
        step, batch.span_begin - place.source_x,
        batch.span_end - place.source_x, batch.outside_level);
  } else if (batch.levels) {
    scaler->AddLevelRows(batch.levels + batch.stride * first + left,
                         batch.stride, count, batch.span_begin - place.source_x,
                         batch.span_end - place.source_x, batch.outside_level);
  } else if (part.form == RowForm::kIndices) {
    const size_t skip = left * static_cast<size_t>(layout.index_bits) / 8;
    scaler->AddIndexRows(batch.pixels + batch.stride * first + skip,
                         batch.stride, count, layout.index_bits);
  } else {
    scaler->AddRows(batch.pixels + batch.stride * first +
                        left * static_cast<size_t>(layout.pixel_bytes),
                    batch.stride, count);
  }
}

int StretchThreads(uint64_t bytes, int processors) {
  // WebAssembly without shared memory, as a web page runs it, has one
  // thread.
  uint64_t cores = 1;
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  cores = processors > 0 ? static_cast<uint64_t>(processors)
                         : std::max(std::thread::hardware_concurrency(), 1u);
#else
  static_cast<void>(processors);
#endif
  return static_cast<int>(std::clamp<uint64_t>(
      std::min(bytes / kBandBytes, cores), 1, kMaxStretchThreads));
}

int StretchInBands(PictureFile& picture,
                   const StretchPart& part,
                   int threads,
                   JobControl* control,
                   PictureScaler* scaler) {
  const PlacedRectangle& place = part.place;
  const int32_t rows = place.source_height;
  if (rows <= 0)
    return 0;
  const int32_t count = std::clamp(threads, 1, rows);
  // The part's rows in the order the file gives them.
  const int32_t first = part.layout->top_down
                            ? place.source_y
                            : picture.height() - place.source_y - rows;
  std::unique_ptr<Band[]> bands(new (std::nothrow) Band[count]);
  if (!bands)
    return 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t begin = static_cast<int32_t>(int64_t{rows} * i / count);
    const int32_t end = static_cast<int32_t>(int64_t{rows} * (i + 1) / count);
    Band& band = bands[i];
    band.rows = picture.Band(first + begin, end - begin);
    if (!band.rows || !StartScaler(part, &band.scaler))
      return 0;
    band.scaler.StartAtRow(begin);
  }

  std::atomic<bool> stop{false};
  // Tells the control how far every band has come; false once it asks
  // to stop, and from then on for every band.
  const uint64_t height = static_cast<uint64_t>(picture.height());
  auto report = [&]() {
    if (!control || stop.load(std::memory_order_relaxed))
      return !stop.load(std::memory_order_relaxed);
    uint64_t done = 0;
    for (int32_t i = 0; i < count; ++i)
      done +=
          static_cast<uint64_t>(bands[i].done.load(std::memory_order_relaxed));
    control->ReportProgress(done * height / static_cast<uint64_t>(rows),
                            height);
    if (control->StopRequested()) {
      control->SetReason(kReasonStopped);
      stop.store(true, std::memory_order_relaxed);
      return false;
    }
    return true;
  };
  auto always = [] { return true; };

  std::mutex mutex;
  std::condition_variable finished;
  int running = 0;
  std::vector<std::thread> workers;
  std::vector<int32_t> left_over;
  workers.reserve(static_cast<size_t>(count));
  for (int32_t i = 1; i < count; ++i) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++running;
    }
    try {
      workers.emplace_back([&, i] {
        ReadBand(part, bands[i], stop, always);
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        finished.notify_one();
      });
    } catch (const std::system_error&) {
      // No thread to be had: this thread reads the band after its own.
      std::lock_guard<std::mutex> lock(mutex);
      --running;
      left_over.push_back(i);
    }
  }
  ReadBand(part, bands[0], stop, report);
  for (int32_t i : left_over)
    ReadBand(part, bands[i], stop, report);
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      finished.wait_for(lock, std::chrono::milliseconds(20));
      lock.unlock();
      report();
      lock.lock();
    }
  }
  for (std::thread& worker : workers)
    worker.join();

  for (int32_t i = 0; i < count; ++i) {
    if (bands[i].rows->failed())
      picture.MarkFailed();
  }
  if (stop.load())
    picture.MarkFailed();
  if (picture.failed())
    return 1;
  for (int32_t i = 0; i < count; ++i)
    scaler->AddBand(bands[i].scaler);
  return 1;
}

}  // namespace brassfinch
