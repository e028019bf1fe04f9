// The queue that converts dropped files off the window's thread: in order,
// with each drop's own settings, and stopped at once when the window
// closes.

#include "app/JobQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/HeldPlatform.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

using std::chrono::seconds;

// The results of a queue, as its thread hands them over.
class Results {
 public:
  JobQueue::DoneCallback Callback() {
    return [this](const JobResult& result) {
      std::lock_guard<std::mutex> lock(mutex_);
      results_.push_back(result);
      changed_.notify_all();
    };
  }
  // The first `count` results, waiting up to ten seconds for them.
  std::vector<JobResult> WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, seconds(10),
                      [&] { return results_.size() >= count; });
    return results_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<JobResult> results_;
};

JobRequest Request(const std::string& path, OutputChoice choice) {
  JobRequest request;
  request.path = path;
  request.choice = choice;
  return request;
}

// An OTA bitmap of 8 x 2 whose kind the output choice decides.
const Bytes kOtb = {0x00, 8, 2, 1, 0xA5, 0x5A};

TEST(JobQueueTest, ConvertsDropsInOrderEachWithItsOwnSettings) {
  TempDir dir;
  TestPlatform platform;
  Results results;
  JobQueue queue(platform, results.Callback());
  for (const char* name : {"a.otb", "b.otb", "c.otb"})
    WriteFile(dir.Path(name), kOtb);
  WriteFile(dir.Path("d.txt"), std::string("Tune:d=4:c"));
  queue.Add({Request(dir.Path("a.otb"), OutputChoice::StartupGraphic),
             Request(dir.Path("b.otb"), OutputChoice::StartupGraphic)});
  queue.Add({Request(dir.Path("c.otb"), OutputChoice::Logo3210),
             Request(dir.Path("d.txt"), OutputChoice::Logo3210),
             Request(dir.Path("none"), OutputChoice::Auto)});
  const std::vector<JobResult> done = results.WaitFor(5);
  ASSERT_EQ(5u, done.size());
  const char* const kOrder[] = {"a.otb", "b.otb", "c.otb", "d.txt", "none"};
  for (size_t i = 0; i < done.size(); ++i)
    EXPECT_EQ(dir.Path(kOrder[i]), done[i].source);
  EXPECT_EQ(JobOutcome::kSkipped, done[4].outcome);
  // The kind byte of each native file: startup graphics, then a 3210 logo.
  EXPECT_EQ(2, ReadFile(dir.Path("a.vkt"))[5]);
  EXPECT_EQ(2, ReadFile(dir.Path("b.vkt"))[5]);
  EXPECT_EQ(3, ReadFile(dir.Path("c.vkt"))[5]);
  EXPECT_FALSE(ReadFile(dir.Path("d.dat")).empty());
  EXPECT_EQ(0u, queue.Pending());
}

TEST(JobQueueTest, FilesOfOneDropNeverTakeEachOthersOutput) {
  TempDir dir;
  TestPlatform platform;
  Results results;
  JobQueue queue(platform, results.Callback());
  WriteFile(dir.Path("x.otb"), kOtb);
  std::filesystem::create_directory(dir.Path("other"));
  WriteFile(dir.Path("other/x.otb"), kOtb);
  JobRequest into_folder = Request(dir.Path("other/x.otb"), OutputChoice::Auto);
  into_folder.output_folder = dir.root().string();
  queue.Add({Request(dir.Path("x.otb"), OutputChoice::Auto), into_folder});
  // A later drop starts afresh: the same output is up to date.
  queue.Add({Request(dir.Path("x.otb"), OutputChoice::Auto)});
  const std::vector<JobResult> done = results.WaitFor(3);
  ASSERT_EQ(3u, done.size());
  EXPECT_EQ(dir.Path("x.vkt"), done[0].output);
  EXPECT_EQ(JobOutcome::kWritten, done[1].outcome);
  EXPECT_EQ("x (2).vkt",
            std::filesystem::path(done[1].output).filename().string());
  EXPECT_EQ(JobOutcome::kUpToDate, done[2].outcome);
  EXPECT_EQ(dir.Path("x.vkt"), done[2].output);
}

TEST(JobQueueTest, StopAbandonsTheFileUnderWayAndStartsNoOther) {
  TempDir dir;
  const std::string large = dir.Path("large.bmp");
  WriteFile(large, LongJobBitmap());
  WriteFile(dir.Path("large.vkt"), std::string("the old output"));
  WriteFile(dir.Path("next.otb"), kOtb);

  HeldPlatform platform(large);
  Results results;
  JobQueue queue(platform, results.Callback());
  JobRequest stretched = Request(large, OutputChoice::Auto);
  stretched.stretch = 1;
  queue.Add({stretched, Request(dir.Path("next.otb"), OutputChoice::Auto)});
  platform.WaitUntilHeld();
  EXPECT_EQ(2u, queue.Pending());

  // Stop waits for the queue's thread, which goes on once released and
  // gives up at its next block of rows.
  std::thread closing([&] { queue.Stop(); });
  while (!queue.StopRequested())
    std::this_thread::yield();
  platform.Release();
  closing.join();

  const std::vector<JobResult> done = results.WaitFor(1);
  ASSERT_EQ(1u, done.size());
  EXPECT_EQ(JobOutcome::kStopped, done[0].outcome);
  const std::string old_output = "the old output";
  EXPECT_EQ(Bytes(old_output.begin(), old_output.end()),
            ReadFile(dir.Path("large.vkt")));
  EXPECT_EQ((std::vector<std::string>{"large.bmp", "large.vkt", "next.otb"}),
            dir.Entries());
  EXPECT_EQ(0u, queue.Pending());

  // A stopped queue takes nothing more.
  queue.Add({Request(dir.Path("next.otb"), OutputChoice::Auto)});
  queue.Stop();
  EXPECT_FALSE(FileExists(dir.Path("next.vkt")));
}

}  // namespace
}  // namespace brassfinch
