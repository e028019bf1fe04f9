// The rendering step: the exact average levels at the logo's own size
// become on and off pixels by a threshold, an error diffusion or an ordered
// matrix, so its cost follows the logo, never the picture.

#include "logo/PictureRendering.h"

#include <algorithm>
#include <cstring>

namespace brassfinch {
namespace {

// Levels are diffused in 1/256ths of a level, exact enough that a flat
// grey comes out in the share of its level.
constexpr int32_t kUnit = 256;
constexpr int32_t kFull = static_cast<int32_t>(kMaxLevel) * kUnit;
constexpr int32_t kHalf = kFull / 2;

// The classic 8 x 8 Bayer matrix: each cell's rank among the 64.
constexpr unsigned char kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

uint64_t SumAt(const AveragedLevels& levels, int32_t x, int32_t y) {
  return levels.sums[y * levels.stride + x];
}

// The levels of a block in 1/kUnit, rounded: sum x kUnit / divisor, by a
// multiplication with the divisor's reciprocal, corrected to the exact
// integer quotient (a division per pixel would cost more than the rest of
// the rendering).
class UnitLevels {
 public:
  explicit UnitLevels(const AveragedLevels& levels)
      : levels_(levels), inverse_(1.0 / static_cast<double>(levels.divisor)) {}
  int32_t At(int32_t x, int32_t y) const {
    const uint64_t d = levels_.divisor;
    const uint64_t n = SumAt(levels_, x, y) * kUnit + d / 2;
    uint64_t q = static_cast<uint64_t>(static_cast<double>(n) * inverse_);
    while (q > 0 && q * d > n)
      --q;
    while ((q + 1) * d <= n)
      ++q;
    return static_cast<int32_t>(std::min<uint64_t>(q, kFull));
  }

 private:
  const AveragedLevels& levels_;
  double inverse_;
};

// One diffusion kernel: where the error of a pixel goes, as offsets to the
// right (dx) and rows down (dy) with weights over `kShare`.
struct Spread {
  int dx;
  int dy;
  int32_t weight;
};

constexpr Spread kFloydSpread[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
constexpr Spread kAtkinsonSpread[] = {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1},
                                      {0, 1, 1}, {1, 1, 1}, {0, 2, 1}};

// Error diffusion row by row, each row the other way from the last. The errors
// waiting for the next rows are kept times `share`, in three rows with two
// columns of room on each side.
template <size_t kCount>
void Diffuse(const AveragedLevels& levels,
             const Spread (&spread)[kCount],
             int32_t share,
             unsigned char* on) {
  constexpr int32_t kPad = 2;
  constexpr int32_t kRowLength = kMaxRenderWidth + 2 * kPad;
  int32_t errors[3][kRowLength];
  std::memset(errors, 0, sizeof(errors));
  // This row's waiting errors and the next two rows', turned each row.
  int32_t* rows[3] = {errors[0] + kPad, errors[1] + kPad, errors[2] + kPad};
  const UnitLevels unit(levels);
  for (int32_t y = 0; y < levels.height; ++y) {
    unsigned char* out = on + static_cast<size_t>(y) * levels.width;
    // Rows run left to right and right to left in turn, so that no column
    // takes the same error from its neighbour on every row.
    const int32_t way = y % 2 ? -1 : 1;
    for (int32_t i = 0; i < levels.width; ++i) {
      const int32_t x = way > 0 ? i : levels.width - 1 - i;
      const int32_t value = unit.At(x, y) + rows[0][x] / share;
      const bool dark = value < kHalf;
      out[x] = dark;
      const int32_t error = value - (dark ? 0 : kFull);
      for (const Spread& s : spread)
        rows[s.dy][x + way * s.dx] += error * s.weight;
    }
    std::memset(rows[0] - kPad, 0, sizeof(errors[0]));
    int32_t* done = rows[0];
    rows[0] = rows[1];
    rows[1] = rows[2];
    rows[2] = done;
  }
}

}  // namespace

int RenderLevels(const AveragedLevels& levels,
                 const RenderSettings& settings,
                 unsigned char* on) {
  if (levels.width < 0 || levels.width > kMaxRenderWidth || levels.height < 0 ||
      levels.divisor == 0)
    return 0;
  const uint64_t d = levels.divisor;
  switch (settings.mode) {
    case RenderMode::kThreshold: {
      const uint64_t below = uint64_t{settings.threshold} * d;
      for (int32_t y = 0; y < levels.height; ++y)
        for (int32_t x = 0; x < levels.width; ++x)
          on[static_cast<size_t>(y) * levels.width + x] =
              SumAt(levels, x, y) < below;
      break;
    }
    case RenderMode::kFloyd:
      Diffuse(levels, kFloydSpread, 16, on);
      break;
    case RenderMode::kAtkinson:
      Diffuse(levels, kAtkinsonSpread, 8, on);
      break;
    case RenderMode::kOrdered:
      // On where the level is below the cell's threshold, (rank + 1/2) /
      // 64 of the level range: level < (2 rank + 1) x 1020 / 128.
      for (int32_t y = 0; y < levels.height; ++y)
        for (int32_t x = 0; x < levels.width; ++x)
          on[static_cast<size_t>(y) * levels.width + x] =
              SumAt(levels, x, y) * 128 <
              (2u * kBayer[y % 8][x % 8] + 1) * uint64_t{kMaxLevel} * d;
      break;
  }
  if (settings.invert) {
    const size_t count = static_cast<size_t>(levels.width) * levels.height;
    for (size_t i = 0; i < count; ++i)
      on[i] = !on[i];
  }
  return 1;
}

PlacedRectangle PlacePicture(Placement placement,
                             int32_t source_width,
                             int32_t source_height,
                             int32_t logo_width,
                             int32_t logo_height) {
  PlacedRectangle r;
  r.source_width = source_width;
  r.source_height = source_height;
  r.target_width = logo_width;
  r.target_height = logo_height;
  if (source_width <= 0 || source_height <= 0 || logo_width <= 0 ||
      logo_height <= 0)
    return r;
  const int64_t sw = source_width, sh = source_height;
  const int64_t lw = logo_width, lh = logo_height;
  // Rounded to the nearest whole pixel, never below one.
  auto scaled = [](int64_t value, int64_t times, int64_t over) {
    return static_cast<int32_t>(
        std::max<int64_t>((value * times * 2 + over) / (2 * over), 1));
  };
  // Whether the picture is wider than the logo, in shape.
  const bool wider = sw * lh >= sh * lw;
  if (placement == Placement::kFit) {
    if (wider)
      r.target_height = std::min(scaled(sh, lw, sw), logo_height);
    else
      r.target_width = std::min(scaled(sw, lh, sh), logo_width);
    r.target_x = (logo_width - r.target_width) / 2;
    r.target_y = (logo_height - r.target_height) / 2;
  } else if (placement == Placement::kFill) {
    if (wider)
      r.source_width = std::min(scaled(sh, lw, lh), source_width);
    else
      r.source_height = std::min(scaled(sw, lh, lw), source_height);
    r.source_x = (source_width - r.source_width) / 2;
    r.source_y = (source_height - r.source_height) / 2;
  }
  return r;
}

const char* RenderModeWords(RenderMode mode) {
  switch (mode) {
    case RenderMode::kThreshold:
      return "threshold";
    case RenderMode::kFloyd:
      return "Floyd-Steinberg";
    case RenderMode::kAtkinson:
      return "Atkinson";
    case RenderMode::kOrdered:
      return "ordered";
  }
  return "threshold";
}

std::string DescribeRendering(const RenderSettings& settings, bool stretched) {
  std::string words;
  auto add = [&words](const std::string& word) {
    words += (words.empty() ? "" : ", ") + word;
  };
  if (settings.mode != RenderMode::kThreshold)
    add(RenderModeWords(settings.mode));
  else if (settings.threshold != kDefaultThreshold)
    add("threshold " + std::to_string(settings.threshold));
  if (settings.invert)
    add("inverted");
  if (stretched && settings.placement != Placement::kStretch)
    add(PlacementWords(settings.placement));
  return words;
}

const char* PlacementWords(Placement placement) {
  switch (placement) {
    case Placement::kStretch:
      return "stretch";
    case Placement::kFit:
      return "fit";
    case Placement::kFill:
      return "fill";
  }
  return "stretch";
}

}  // namespace brassfinch
