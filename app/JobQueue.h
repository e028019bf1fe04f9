#ifndef BRASSFINCH_APP_JOB_QUEUE_H_
#define BRASSFINCH_APP_JOB_QUEUE_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/ConvertJob.h"
#include "base/Platform.h"

namespace brassfinch {

// Converts dropped files one after another, in the order they were added,
// on a thread of its own, so that a window goes on drawing and taking drops
// while a long job runs. The window adds a drop's files with the settings
// it read when the drop arrived, and stops the queue when it closes.
class JobQueue {
 public:
  // Called on the queue's thread after each file with its result; it must
  // not call back into the queue. May be empty.
  using DoneCallback = std::function<void(const JobResult&)>;

  JobQueue(Platform& platform, DoneCallback done);
  virtual ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  // Queues the files of one drop behind every file queued before; a later
  // file of the drop never replaces an earlier one's output (see
  // OutputClaims). Ignored once the queue has stopped.
  void Add(std::vector<JobRequest> requests);

  // Abandons the file under way at its next block of rows (it writes
  // nothing and leaves no temporary file), drops the files not started
  // and returns once the queue's thread has ended. Safe to call again.
  void Stop();

  // 1 once Stop has been called.
  int StopRequested() const { return stopping_ ? 1 : 0; }

  // Files added and not yet finished, the one under way included.
  size_t Pending() const;

  // How far the file under way has come, in units of its own (rows, for a
  // picture); both 0 when none is under way or it reports nothing.
  void Progress(uint64_t* done, uint64_t* total) const;

 private:
  class Control;

  void Run();

  Platform& platform_;
  DoneCallback done_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<JobRequest> waiting_;
  bool running_job_ = false;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> progress_done_{0};
  std::atomic<uint64_t> progress_total_{0};
  std::thread worker_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_JOB_QUEUE_H_
