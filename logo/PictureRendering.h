#ifndef BRASSFINCH_LOGO_PICTURE_RENDERING_H_
#define BRASSFINCH_LOGO_PICTURE_RENDERING_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace brassfinch {

// How a picture's levels become the logo's two colours.
enum class RenderMode {
  // On (black) where the level is below the threshold: the canvas's own
  // rule, and the default.
  kThreshold,
  // Floyd-Steinberg error diffusion: each pixel's error goes 7/16 ahead,
  // 3/16, 5/16 and 1/16 to the row below; rows run left to right and right
  // to left in turn.
  kFloyd,
  // Atkinson's diffusion: 1/8 to each of six neighbours, a quarter of the
  // error dropped.
  kAtkinson,
  // An 8 x 8 Bayer matrix of thresholds across the level range.
  kOrdered,
};

// Where a stretched picture goes in the logo.
enum class Placement {
  // The whole picture onto the whole logo, its shape not kept.
  kStretch,
  // The whole picture, its shape kept, centred; the margins off.
  kFit,
  // The logo covered, the shape kept; the overflow cut equally from both
  // sides.
  kFill,
};

// The level below which kThreshold turns a pixel on unless another is
// chosen: red + 2 x green + blue below 306, nearer to black than to the
// background green.
constexpr uint32_t kDefaultThreshold = 306;
// The highest level: red + 2 x green + blue of white.
constexpr uint32_t kMaxLevel = 1020;

// The settings of the rendering step, read once per job.
struct RenderSettings {
  RenderMode mode = RenderMode::kThreshold;
  // For kThreshold: on where the level is below this (0 to kMaxLevel).
  uint32_t threshold = kDefaultThreshold;
  // On and off swapped after rendering, on the picture's pixels only.
  bool invert = false;
  // Used only when the picture is stretched.
  Placement placement = Placement::kStretch;
};

// Exact average levels of a block of pixels: the level of (x, y) is
// sums[y * stride + x] / divisor, red + 2 x green + blue from 0 to 1020
// (a divisor of 257 per pixel summed, for 16-bit channels). `stride` may be
// negative, for blocks stored bottom row first.
struct AveragedLevels {
  const uint64_t* sums = nullptr;
  ptrdiff_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint64_t divisor = 1;
};

// Renders `levels` by `settings` into `on`, width x height bytes, top row
// first: 1 on (black), 0 off. The same levels and settings always give the
// same pixels. Returns 0 when the block is larger than the rendering step
// holds (kMaxRenderWidth), and then `on` is untouched.
constexpr int32_t kMaxRenderWidth = 160;
int RenderLevels(const AveragedLevels& levels,
                 const RenderSettings& settings,
                 unsigned char* on);

// Where a picture of source_width x source_height goes in a logo of
// logo_width x logo_height under a placement: the part of the picture used
// (source_*) and the rectangle of the logo it is averaged into (target_*).
struct PlacedRectangle {
  int32_t source_x = 0;
  int32_t source_y = 0;
  int32_t source_width = 0;
  int32_t source_height = 0;
  int32_t target_x = 0;
  int32_t target_y = 0;
  int32_t target_width = 0;
  int32_t target_height = 0;
};
PlacedRectangle PlacePicture(Placement placement,
                             int32_t source_width,
                             int32_t source_height,
                             int32_t logo_width,
                             int32_t logo_height);

// The words a result line uses: "Floyd-Steinberg", "Atkinson", "ordered",
// "threshold"; "stretch", "fit", "fill".
const char* RenderModeWords(RenderMode mode);
const char* PlacementWords(Placement placement);
// What of `settings` differs from the defaults, as a result line names it:
// "Floyd-Steinberg, inverted, fit", "threshold 400"; the placement only
// when the picture was `stretched`. Empty for the defaults.
std::string DescribeRendering(const RenderSettings& settings, bool stretched);

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_PICTURE_RENDERING_H_
