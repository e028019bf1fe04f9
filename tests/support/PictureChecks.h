#ifndef BRASSFINCH_TESTS_SUPPORT_PICTURE_CHECKS_H_
#define BRASSFINCH_TESTS_SUPPORT_PICTURE_CHECKS_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/JobControl.h"
#include "logo/LogoCanvas.h"
#include "logo/PictureFile.h"
#include "tests/support/StbImage.h"

namespace brassfinch {

// Skips a test of PNG or GIF files where the system has no decoder for
// them.
#define SKIP_WITHOUT_SYSTEM_PICTURES()                                \
  do {                                                                \
    if (!BRASSFINCH_SYSTEM_PICTURES)                                  \
      GTEST_SKIP() << "this system has no PNG and GIF decoders here"; \
  } while (0)

// A picture as levels (see RowForm::kLevels), top row first.
struct LevelPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> levels;
  uint32_t at(int x, int y) const {
    return levels[static_cast<size_t>(y) * width + x];
  }
};

// Decodes the file whole through the row source for `format`. 0 when it is
// refused or its rows fail; `control` hears why.
inline int DecodeLevels(Platform& platform,
                        const std::string& path,
                        PictureFormat format,
                        LevelPicture* out,
                        JobControl* control = nullptr) {
  PictureFile picture;
  if (!picture.Open(platform, path.c_str(), format, control))
    return 0;
  out->width = picture.width();
  out->height = picture.height();
  out->levels.assign(static_cast<size_t>(out->width) * out->height,
                     0xFFFFFFFFu);
  if (!picture.Start(RowForm::kLevels, out->width, out->height))
    return 0;
  const int direction = picture.top_down() ? 1 : -1;
  PictureRowBatch batch;
  while (picture.NextRows(&batch)) {
    for (int i = 0; i < batch.count; ++i) {
      const int y = batch.y + direction * i;
      if (y < 0 || y >= out->height)
        return 0;
      // The pass rows of an interlaced picture hold some columns only.
      const int step = batch.column_step > 0 ? batch.column_step : 1;
      const uint32_t* row = batch.levels + batch.stride * i;
      for (int x = batch.column_first; x < out->width; x += step)
        out->levels[static_cast<size_t>(y) * out->width + x] = row[x];
    }
  }
  return !picture.failed();
}

// The levels of a picture decoded by stb_image, put over the background.
inline bool StbLevels(const std::vector<unsigned char>& file,
                      LevelPicture* out,
                      std::string* error) {
  StbPicture picture;
  if (!DecodeWithStb(file, &picture, error))
    return false;
  out->width = picture.width;
  out->height = picture.height;
  out->levels.resize(static_cast<size_t>(picture.width) * picture.height);
  for (size_t i = 0; i < out->levels.size(); ++i) {
    const uint16_t* p = &picture.rgba[4 * i];
    out->levels[i] = CompositeLevel(p[0], p[1], p[2], p[3]);
  }
  return true;
}

// Pixels differing between two pictures of the same size.
inline int CountDifferentLevels(const LevelPicture& a, const LevelPicture& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  if (a.width != b.width || a.height != b.height)
    return -1;
  int wrong = 0;
  for (size_t i = 0; i < a.levels.size(); ++i)
    wrong += a.levels[i] != b.levels[i];
  return wrong;
}

// The exact area average of `picture` stretched to width x height, reduced
// by the two-colour rule, written the slow and plain way: every source
// pixel weighs the area of it that falls into the target pixel.
inline std::vector<bool> StretchedDark(const LevelPicture& picture,
                                       int width,
                                       int height) {
  const uint64_t sw = static_cast<uint64_t>(picture.width);
  const uint64_t sh = static_cast<uint64_t>(picture.height);
  auto overlap = [](uint64_t i, uint64_t j, uint64_t source, uint64_t target) {
    const uint64_t begin = std::max(i * target, j * source);
    const uint64_t end = std::min((i + 1) * target, (j + 1) * source);
    return end > begin ? end - begin : 0;
  };
  std::vector<bool> dark(static_cast<size_t>(width) * height);
  for (int r = 0; r < height; ++r) {
    for (int j = 0; j < width; ++j) {
      uint64_t sum = 0;
      for (uint64_t k = r * sh / height; k < sh; ++k) {
        const uint64_t wy = overlap(k, r, sh, height);
        if (wy == 0) {
          if (k * height >= (r + 1) * sh)
            break;
          continue;
        }
        for (uint64_t i = j * sw / width; i < sw; ++i) {
          const uint64_t wx = overlap(i, j, sw, width);
          if (wx == 0) {
            if (i * width >= (j + 1) * sw)
              break;
            continue;
          }
          sum += wx * wy * picture.at(static_cast<int>(i), static_cast<int>(k));
        }
      }
      dark[static_cast<size_t>(r) * width + j] =
          sum < uint64_t{kLevelDarkBelow} * sw * sh;
    }
  }
  return dark;
}

// Canvas pixels that differ from `picture` copied (stretch 0) or stretched
// (stretch 1) into its logical size under "Auto".
inline int CountCanvasDifferences(const LogoCanvas& canvas,
                                  const LevelPicture& picture,
                                  int stretch) {
  const int width = canvas.logical_width(), height = canvas.logical_height();
  std::vector<bool> stretched;
  if (stretch)
    stretched = StretchedDark(picture, width, height);
  int wrong = 0;
  for (int y = 0; y < LogoCanvas::kSurfaceHeight; ++y) {
    for (int x = 0; x < LogoCanvas::kSurfaceWidth; ++x) {
      bool dark;
      if (stretch)
        dark = x < width && y < height &&
               stretched[static_cast<size_t>(y) * width + x];
      else
        dark = x < picture.width && y < picture.height &&
               picture.at(x, y) < kLevelDarkBelow;
      wrong += canvas.GetPixel(x, y) != (dark ? 1 : 0);
    }
  }
  return wrong;
}

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_PICTURE_CHECKS_H_
