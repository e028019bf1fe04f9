#ifndef BRASSFINCH_APP_RESULT_INBOX_H_
#define BRASSFINCH_APP_RESULT_INBOX_H_

#include <mutex>
#include <utility>
#include <vector>

#include "app/ConvertJob.h"

namespace brassfinch {

// Results handed from the queue's thread to the window's: the queue puts
// each one in as its file is done, and the window takes all there are when
// it next looks, in the order they were put.
class ResultInbox {
 public:
  virtual ~ResultInbox() = default;

  // 1 when the inbox was empty: the first result since the window last
  // took them, the one to wake the window for. The later ones wait for
  // the same wake-up, so that a window never has more than one on its way
  // however fast the files end.
  int Put(JobResult result) {
    std::lock_guard<std::mutex> lock(mutex_);
    results_.push_back(std::move(result));
    return results_.size() == 1 ? 1 : 0;
  }

  std::vector<JobResult> TakeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(results_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<JobResult> results_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_RESULT_INBOX_H_
