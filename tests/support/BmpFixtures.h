#ifndef BRASSFINCH_TESTS_SUPPORT_BMP_FIXTURES_H_
#define BRASSFINCH_TESTS_SUPPORT_BMP_FIXTURES_H_

// A helper that decodes a whole bitmap file into colours, and the builder
// of the small files it is tried on.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logo/PictureFile.h"
#include "testing/BmpBuilder.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {

// A whole decoded picture: 0xRRGGBB per pixel, top row first.
struct DecodedBmp {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const {
    return pixels[static_cast<size_t>(y) * width + x];
  }
};

// Decodes the file at `path` whole. 0 when it is refused or its pixel data
// fails; every pixel that no row covered stays 0xFF000000.
inline int DecodeBmpFile(Platform& platform,
                         const std::string& path,
                         DecodedBmp* out,
                         int32_t columns = -1,
                         int32_t rows = -1) {
  PictureFile picture;
  if (!picture.Open(platform, path.c_str()))
    return 0;
  out->width = columns < 0 ? picture.width() : columns;
  out->height = rows < 0 ? picture.height() : rows;
  out->pixels.assign(static_cast<size_t>(out->width) * out->height,
                     0xFF000000u);
  if (!picture.StartRows(out->width, out->height))
    return 0;
  const int step = picture.pixel_bytes();
  const int direction = picture.top_down() ? 1 : -1;
  PictureRowBatch batch;
  while (picture.NextRows(&batch)) {
    for (int i = 0; i < batch.count; ++i) {
      const int y = batch.y + direction * i;
      if (y < 0 || y >= out->height)
        return 0;
      for (int x = 0; x < out->width; ++x) {
        const unsigned char* p = batch.pixels + batch.stride * i + step * x;
        out->pixels[static_cast<size_t>(y) * out->width + x] =
            static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
      }
    }
  }
  return !picture.failed();
}

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_BMP_FIXTURES_H_
