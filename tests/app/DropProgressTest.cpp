/*
 * Checks the progress text for dropped files and the inbox that carries job results between
 * threads. The progress object is handed every time point by its caller, so the test steps through
 * the delays without sleeping, while the inbox is filled by a real second thread.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/DropProgress.h"
#include "app/ResultInbox.h"

namespace brassfinch {
namespace {

using std::chrono::milliseconds;

TEST(DropProgressTest, ShowsWhichFileOfHowManyAfterHalfASecond) {
  const DropProgress::Clock::time_point start{};
  DropProgress progress;
  EXPECT_EQ("", progress.Text(0, 0, start));
  progress.FilesAdded(2, start);
  // The delay runs from the first FilesAdded: 499 ms is too early, 500 ms is enough.
  EXPECT_EQ("", progress.Text(5, 10, start + milliseconds(499)));
  EXPECT_EQ("file 1 of 2, rows 5 of 10",
            progress.Text(5, 10, start + milliseconds(500)));
  // A drop that arrives meanwhile counts into the same run of work.
  progress.FilesAdded(3, start + milliseconds(600));
  progress.FileFinished();
  // One of 2 + 3 files is done, so the second is under way. A row total of 0 drops the rows part.
  EXPECT_EQ("file 2 of 5", progress.Text(0, 0, start + milliseconds(700)));
  for (int i = 0; i < 4; ++i)
    progress.FileFinished();
  EXPECT_EQ("", progress.Text(0, 0, start + milliseconds(800)));
  // The queue ran dry: the next drop starts counting and waiting afresh.
  progress.FileFinished();
  // The count is 1 rather than 6, and the surplus FileFinished before it is not held against the
  // new file.
  progress.FilesAdded(1, start + milliseconds(1000));
  EXPECT_EQ("", progress.Text(0, 0, start + milliseconds(1400)));
  EXPECT_EQ("file 1 of 1", progress.Text(0, 0, start + milliseconds(1500)));
  // An empty drop changes nothing.
  progress.FilesAdded(0, start + milliseconds(2000));
  EXPECT_EQ("file 1 of 1", progress.Text(0, 0, start + milliseconds(2000)));
}

TEST(ResultInboxTest, TakesWhatWasPutInOrderFromAnotherThread) {
  ResultInbox inbox;
  std::thread worker([&inbox] {
    for (int i = 0; i < 100; ++i) {
      JobResult result;
      result.source = std::to_string(i);
      inbox.Put(result);
    }
  });
  std::vector<std::string> taken;
  while (taken.size() < 100) {
    // One call may bring several results or none, so the loop polls until all 100 have come.
    for (const JobResult& result : inbox.TakeAll())
      taken.push_back(result.source);
  }
  worker.join();
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(std::to_string(i), taken[static_cast<size_t>(i)]);
  EXPECT_TRUE(inbox.TakeAll().empty());
}

}  // namespace
}  // namespace brassfinch
