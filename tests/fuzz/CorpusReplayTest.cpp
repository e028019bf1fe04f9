// Every seed of the fuzz targets, and every input that ever found a fault,
// replayed through the target's own check.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/FuzzChecks.h"

namespace brassfinch {
namespace {

TEST(CorpusReplayTest, SeedsAndRegressionsPassTheirChecks) {
  const std::filesystem::path folders[] = {
      BRASSFINCH_FUZZ_CORPUS,
      std::filesystem::path(BRASSFINCH_TEST_DATA) / "regressions"};
  for (const FuzzTarget& target : kFuzzTargets) {
    int inputs = 0;
    for (const auto& folder : folders) {
      std::error_code error;
      for (const auto& entry :
           std::filesystem::directory_iterator(folder / target.name, error)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        EXPECT_EQ(1, target.check(bytes.data(), bytes.size()));
        ++inputs;
      }
    }
    EXPECT_GT(inputs, 0) << target.name << " has no seeds";
  }
}

}  // namespace
}  // namespace brassfinch
