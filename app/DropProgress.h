#ifndef BRASSFINCH_APP_DROP_PROGRESS_H_
#define BRASSFINCH_APP_DROP_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace brassfinch {

// What a window's progress line shows while its queue works: which file of
// how many since the queue last ran dry, and how far the file under way has
// come. Work that has lasted less than kDelay shows nothing, so that quick
// drops do not make the line flicker. Used on the window's thread only.
class DropProgress {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kDelay = std::chrono::milliseconds(500);

  virtual ~DropProgress() = default;

  // A drop of `count` files was queued at `now`.
  void FilesAdded(size_t count, Clock::time_point now);
  // The result of one file arrived.
  void FileFinished();

  // The line's text at `now`, with the rows done of the file under way as
  // the queue reports them; empty while there is nothing to show.
  std::string Text(uint64_t rows_done,
                   uint64_t total_rows,
                   Clock::time_point now) const;

 private:
  size_t added_ = 0;
  size_t finished_ = 0;
  Clock::time_point busy_since_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_DROP_PROGRESS_H_
