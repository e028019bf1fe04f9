// The scaler's index-row kernels in each form the processor has, on one
// thread: 20000 x 20000 pixels of 4 or 8 bits through 84 x 48, the rows
// taken from one block of 256 KB over and over, beside copying the whole
// picture's bytes from memory into that block 256 KB at a time (what a
// read of the file from the page cache costs at least).

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "logo/PictureScaler.h"
#include "logo/ScalerKernels.h"

namespace brassfinch {
namespace {

constexpr int32_t kSide = 20000;

void BM_IndexRows(benchmark::State& state, int bits, KernelForms forms) {
  if (forms > BestKernelForms()) {
    state.SkipWithError("this processor has not got these forms");
    return;
  }
  const size_t stride = (static_cast<size_t>(kSide) * bits + 31) / 32 * 4;
  const int32_t block_rows = static_cast<int32_t>((256 << 10) / stride);
  std::vector<unsigned char> block(block_rows * stride);
  std::mt19937 random(26);
  for (unsigned char& b : block)
    b = static_cast<unsigned char>(random());
  std::vector<unsigned char> picture(stride * kSide);
  for (size_t at = 0; at < picture.size(); at += block.size())
    std::memcpy(picture.data() + at, block.data(),
                std::min(block.size(), picture.size() - at));
  unsigned char palette[256][3];
  for (auto& entry : palette)
    for (auto& channel : entry)
      channel = static_cast<unsigned char>(random());
  LimitKernelForms(forms);
  auto sum = [&] {
    PictureScaler scaler;
    scaler.Start(kSide, kSide, 84, 48, 0);
    scaler.SetPalette(palette);
    for (int32_t y = 0; y < kSide; y += block_rows)
      scaler.AddIndexRows(block.data(), stride, std::min(block_rows, kSide - y),
                          bits);
    benchmark::DoNotOptimize(scaler.Sum(0, 0));
  };
  auto floor = [&] {
    for (size_t at = 0; at < picture.size(); at += block.size()) {
      std::memcpy(block.data(), picture.data() + at,
                  std::min(block.size(), picture.size() - at));
      benchmark::ClobberMemory();
    }
  };
  TimeBesideFloor(state, floor, sum);
  LimitKernelForms(KernelForms::kAvx512);
  state.SetBytesProcessed(state.iterations() * stride * kSide);
}

int RegisterKernelBenchmarks() {
  const struct {
    KernelForms forms;
    const char* name;
  } kForms[] = {{KernelForms::kPlain, "plain"},
                {KernelForms::kAvx2, "avx2"},
                {KernelForms::kAvx512, "avx512"}};
  for (int bits : {4, 8}) {
    for (const auto& f : kForms) {
      const std::string label =
          "kernel/index-rows-" + std::to_string(bits) + "bit/" + f.name;
      benchmark::RegisterBenchmark(label.c_str(), BM_IndexRows, bits, f.forms)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
    }
  }
  return 0;
}

const int kRegistered = RegisterKernelBenchmarks();

}  // namespace
}  // namespace brassfinch
