// A logo drawn as the handset's screen for thumbnails: the zoom that fits,
// each pixel a square in black or the screen's green, and the sizes that
// give no picture.

#include "app/LogoPicture.h"

#include <gtest/gtest.h>

namespace brassfinch {
namespace {

// A logo of `width` x `height` whose pixel (x, y) is on when x + y is odd,
// so that every pixel differs from its neighbours.
LogoDetails Checkerboard(int32_t width, int32_t height) {
  LogoDetails logo;
  logo.width = width;
  logo.height = height;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if ((x + y) % 2)
        logo.surface[y * LogoCanvas::kRowStride + x / 8] |= 0x80 >> (x % 8);
    }
  }
  return logo;
}

TEST(LogoPictureTest, EveryPixelIsASquareAtTheZoomThatFits) {
  const struct {
    int32_t width, height, size;
    int zoom;
  } cases[] = {
      {84, 48, 256, 3},  // the width decides
      {72, 14, 256, 3},  // 72 x 3 = 216: a fourth zoom would be 288
      {72, 28, 128, 1},  // just fits at 1
      {84, 48, 48, 1},   // too wide for the size: its own size
      {1, 1, 7, 7},      // one pixel fills the size
      {160, 80, 4096, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << " x " << c.height << " in " << c.size);
    const LogoDetails logo = Checkerboard(c.width, c.height);
    LogoPicture picture;
    ASSERT_EQ(1, DrawLogoPicture(logo, c.size, &picture));
    ASSERT_EQ(c.zoom, picture.zoom);
    ASSERT_EQ(c.width * c.zoom, picture.width);
    ASSERT_EQ(c.height * c.zoom, picture.height);
    ASSERT_EQ(static_cast<size_t>(picture.width) * picture.height * 3,
              picture.rgb.size());
    for (int32_t y = 0; y < picture.height; ++y) {
      for (int32_t x = 0; x < picture.width; ++x) {
        const unsigned char* rgb = &picture.rgb[(y * picture.width + x) * 3];
        const bool on = logo.Pixel(x / c.zoom, y / c.zoom);
        ASSERT_EQ(on ? 0x00 : 0x66, rgb[0]) << x << ", " << y;
        ASSERT_EQ(on ? 0x00 : 0xCC, rgb[1]) << x << ", " << y;
        ASSERT_EQ(on ? 0x00 : 0x66, rgb[2]) << x << ", " << y;
      }
    }
  }
}

TEST(LogoPictureTest, NoPixelsOrABadSizeGiveNoPicture) {
  LogoPicture picture;
  EXPECT_EQ(1, DrawLogoPicture(Checkerboard(0, 14), 128, &picture));
  EXPECT_EQ(0, picture.zoom);
  EXPECT_TRUE(picture.rgb.empty());
  for (int32_t size : {0, -1, kMaxLogoPictureSize + 1}) {
    EXPECT_EQ(0, DrawLogoPicture(Checkerboard(8, 8), size, &picture)) << size;
    EXPECT_TRUE(picture.rgb.empty());
  }
}

}  // namespace
}  // namespace brassfinch
