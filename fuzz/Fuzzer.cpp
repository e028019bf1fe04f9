// One libFuzzer target: BRASSFINCH_FUZZ_TARGET names its row of the table
// of checks. A broken check aborts, which the fuzzer reports with the input.

#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzChecks.h"

namespace {

const brassfinch::FuzzTarget& Target() {
  for (const auto& target : brassfinch::kFuzzTargets) {
    if (std::strcmp(target.name, BRASSFINCH_FUZZ_TARGET) == 0)
      return target;
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const brassfinch::FuzzTarget& target = Target();
  if (!target.check(data, size))
    std::abort();
  return 0;
}
