// What a preview paints: the runs of pixels that are on, within the
// logical size.

#include "logo/LogoDetails.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace brassfinch {
namespace {

TEST(LogoDetailsTest, RunsOfPixelsThatAreOnWithinTheLogicalSize) {
  LogoCanvas canvas;
  canvas.SetLogicalSize(72, 14);
  for (int32_t x : {0, 1, 2, 5, 71, 72})
    canvas.SetPixel(x, 0, 1);
  canvas.SetPixel(71, 13, 1);
  canvas.SetPixel(3, 14, 1);  // below the logo
  LogoDetails logo;
  FillLogoDetails(canvas, &logo);
  std::vector<std::array<int32_t, 3>> runs;
  ForEachOnRun(logo, [&](int32_t row, int32_t first, int32_t end) {
    runs.push_back({row, first, end});
  });
  const std::vector<std::array<int32_t, 3>> kExpected = {
      {0, 0, 3}, {0, 5, 6}, {0, 71, 72}, {13, 71, 72}};
  EXPECT_EQ(kExpected, runs);
}

}  // namespace
}  // namespace brassfinch
