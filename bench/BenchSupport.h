#ifndef BRASSFINCH_BENCH_BENCH_SUPPORT_H_
#define BRASSFINCH_BENCH_BENCH_SUPPORT_H_

// What the benchmark files share: the window's settings, timing a job
// beside its floor, and the process's memory figures.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/ConverterWindow.h"

namespace brassfinch {

using Clock = std::chrono::steady_clock;

class BenchWindow : public ConverterWindow {
 public:
  explicit BenchWindow(Platform& platform) : platform_(platform) {}
  int IsDlgButtonChecked(int id) const override {
    if (id == kIdStretchToFit)
      return stretch;
    return id == (group ? kIdGroupGraphic : kIdAuto);
  }
  Platform& platform() override { return platform_; }
  bool stretch = false;
  // "Group graphic" chosen rather than "Auto".
  bool group = false;

 private:
  Platform& platform_;
};

inline double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

inline double Median(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2,
                   values.end());
  return values[values.size() / 2];
}

// Times `job` beside `floor` in every iteration, the two taking turns in
// the lead so that neither always runs on the caches the other has just
// warmed. The iteration time is the job's; `floor_ratio` is the median
// job time over the median floor time, so that a stall of the file system
// in a few rounds (other processes write too) does not decide it.
// `prepare` runs untimed before each turn: it takes away the outputs that
// the turns before wrote, so that every job writes its output anew, as a
// drop into a folder without them does (a job whose output already holds
// the conversion leaves it alone and writes nothing).
template <typename FloorWork, typename JobWork, typename Prepare>
inline void TimeBesideFloor(benchmark::State& state,
                            FloorWork&& floor,
                            JobWork&& job,
                            Prepare&& prepare) {
  std::vector<double> job_times, floor_times;
  bool floor_first = true;
  for (auto _ : state) {
    Clock::duration job_part{}, floor_part{};
    for (int turn = 0; turn < 2; ++turn) {
      prepare();
      const Clock::time_point start = Clock::now();
      if (floor_first == (turn == 0)) {
        floor();
        floor_part = Clock::now() - start;
      } else {
        job();
        job_part = Clock::now() - start;
      }
    }
    floor_first = !floor_first;
    floor_times.push_back(Seconds(floor_part));
    job_times.push_back(Seconds(job_part));
    state.SetIterationTime(Seconds(job_part));
  }
  state.counters["floor_ratio"] = Median(job_times) / Median(floor_times);
}

// Two ways of working that leave no file for the other to find.
template <typename FloorWork, typename JobWork>
inline void TimeBesideFloor(benchmark::State& state,
                            FloorWork&& floor,
                            JobWork&& job) {
  TimeBesideFloor(state, floor, job, [] {});
}

inline long ReadStatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::char_traits<char>::length(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0)
      return std::stol(line.substr(length + 1));
  }
  return -1;
}

// Forgets the peak resident size so far, so that the next peak is this
// conversion's own. Free heap pages go back to the system first: a
// conversion that takes them again then shows them again. 0 when the system
// cannot reset the peak.
inline int ResetPeakResidentSize() {
  malloc_trim(0);
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear.good() ? 1 : 0;
}

}  // namespace brassfinch

#endif  // BRASSFINCH_BENCH_BENCH_SUPPORT_H_
