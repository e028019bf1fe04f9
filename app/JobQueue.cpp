#include "app/JobQueue.h"

#include <utility>

namespace brassfinch {

// What one job sees of the queue: whether it is stopping, and where to put
// its progress.
class JobQueue::Control : public JobControl {
 public:
  explicit Control(JobQueue& queue) : queue_(queue) {}
  void ReportProgress(uint64_t done, uint64_t total) override {
    queue_.progress_total_.store(total, std::memory_order_relaxed);
    queue_.progress_done_.store(done, std::memory_order_relaxed);
  }
  int StopRequested() const override {
    return queue_.stopping_.load(std::memory_order_relaxed) ? 1 : 0;
  }

 private:
  JobQueue& queue_;
};

JobQueue::JobQueue(Platform& platform, DoneCallback done)
    : platform_(platform), done_(std::move(done)) {
  worker_ = std::thread([this] { Run(); });
}

JobQueue::~JobQueue() {
  Stop();
}

void JobQueue::Add(std::vector<JobRequest> requests) {
  // The files of one drop never silently take each other's output.
  auto claims = std::make_shared<OutputClaims>();
  for (JobRequest& request : requests) {
    if (!request.claims)
      request.claims = claims;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_)
      return;
    for (JobRequest& request : requests)
      waiting_.push_back(std::move(request));
  }
  wake_.notify_one();
}

void JobQueue::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  wake_.notify_one();
  if (worker_.joinable())
    worker_.join();
}

size_t JobQueue::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_.size() + (running_job_ ? 1 : 0);
}

void JobQueue::Progress(uint64_t* done, uint64_t* total) const {
  *total = progress_total_.load(std::memory_order_relaxed);
  *done = progress_done_.load(std::memory_order_relaxed);
}

void JobQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_)
      return;
    JobRequest request = std::move(waiting_.front());
    waiting_.pop_front();
    running_job_ = true;
    lock.unlock();

    Control control(*this);
    const JobResult result = ConvertFile(platform_, request, &control);
    progress_done_ = 0;
    progress_total_ = 0;
    // The job counts as pending no longer once its result is out, so that
    // a caller who hears of the last result finds the queue empty.
    lock.lock();
    running_job_ = false;
    lock.unlock();
    if (done_)
      done_(result);
    lock.lock();
  }
}

}  // namespace brassfinch
