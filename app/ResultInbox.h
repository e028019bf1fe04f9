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

  void Put(JobResult result) {
    std::lock_guard<std::mutex> lock(mutex_);
    results_.push_back(std::move(result));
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
