/*
 * Counts files from the first drop on an idle queue until finished meets added, when both return
 * to 0. Drops in between raise the total but leave busy_since_ alone, so kDelay is not waited out
 * again.
 */
#include "app/DropProgress.h"

#include "app/ResultText.h"

namespace brassfinch {

void DropProgress::FilesAdded(size_t count, Clock::time_point now) {
  if (count == 0)
    return;
  if (added_ == finished_) {
    added_ = finished_ = 0;
    busy_since_ = now;
  }
  added_ += count;
}

void DropProgress::FileFinished() {
  if (finished_ < added_)
    ++finished_;
  if (finished_ == added_)
    added_ = finished_ = 0;
}

std::string DropProgress::Text(uint64_t rows_done,
                               uint64_t total_rows,
                               Clock::time_point now) const {
  if (added_ == 0 || now - busy_since_ < kDelay)
    return std::string();
  // The file under way is the one after those finished: 1 finished of 3 gives 2 of 3.
  return DescribeProgress(static_cast<int>(finished_ + 1),
                          static_cast<int>(added_), rows_done, total_rows);
}

}  // namespace brassfinch
