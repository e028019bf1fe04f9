/*
 * Checks how a canvas stores pixels and how its size and kind are set. The surface is a fixed 160
 * by 80 bitmap, 20 bytes a row, with the leftmost pixel in each byte's top bit. The logical size
 * and the kind are kept apart from it, so pixels beyond the size stay until Clear.
 * ApplyOutputChoice sets size and kind together, from the choice or from the source's size.
 */
#include "logo/LogoCanvas.h"

#include <gtest/gtest.h>

namespace brassfinch {
namespace {

TEST(LogoCanvasTest, NewCanvasIsBlankAt84By48) {
  LogoCanvas canvas;
  for (size_t i = 0; i < LogoCanvas::kSurfaceBytes; ++i)
    ASSERT_EQ(0, canvas.Surface()[i]) << i;
  EXPECT_EQ(84, canvas.logical_width());
  EXPECT_EQ(48, canvas.logical_height());
  EXPECT_EQ(LogoKind::Network, canvas.kind());
}

TEST(LogoCanvasTest, SetPixelBitOrderAndClipping) {
  LogoCanvas canvas;
  canvas.SetPixel(0, 0, 1);
  EXPECT_EQ(0x80, canvas.Surface()[0]);
  canvas.SetPixel(159, 79, 1);
  EXPECT_EQ(0x01, canvas.Surface()[1599]);
  canvas.SetPixel(9, 1, 7);  // any non-zero value is on
  // Pixel 9 is in byte 9 / 8 = 1, at 0x80 >> 1 = 0x40; the value 7 sets that one bit, not three.
  EXPECT_EQ(0x40, canvas.SurfaceRow(1)[1]);
  canvas.SetPixel(0, 0, 0);
  EXPECT_EQ(0x00, canvas.Surface()[0]);

  LogoCanvas before;
  before.SetPixel(159, 79, 1);
  before.SetPixel(9, 1, 1);
  // Each point is one step past an edge. Unclipped, (160, 0) would land in the first bit of row 1,
  // which comparing the whole surface would show.
  for (auto [x, y] : {std::pair{160, 0}, {0, 80}, {-1, 0}, {0, -1}})
    EXPECT_EQ(1, canvas.SetPixel(x, y, 1));
  EXPECT_EQ(
      0, memcmp(before.Surface(), canvas.Surface(), LogoCanvas::kSurfaceBytes));
}

TEST(LogoCanvasTest, RowBytes) {
  static const struct {
    int width;
    int bytes;
  } kCases[] = {{0, 1}, {1, 1}, {8, 1}, {9, 2}, {72, 9}, {84, 11}, {160, 20}};
  // Widths round up to whole bytes, 84 to 11, but zero still gives one byte.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(c.bytes, LogoCanvas::RowBytes(c.width));
  }
}

TEST(LogoCanvasTest, ApplyOutputChoice) {
  static const struct {
    uint32_t choice;
    int source_width, source_height;
    int width, height;
    LogoKind kind;
  } kCases[] = {
      {0, 72, 14, 72, 14, LogoKind::Network},
      {0, 72, 15, 72, 28, LogoKind::Logo3210},
      {0, 73, 1, 84, 48, LogoKind::Startup},
      {0, 100, 10, 84, 48, LogoKind::Startup},  // width decides first
      {0, 0, 0, 72, 14, LogoKind::Network},
      {0, -5, -5, 72, 14, LogoKind::Network},
      {1, 200, 200, 72, 14, LogoKind::Network},  // never Group
      {2, 1, 1, 72, 28, LogoKind::Logo3210},
      {3, 1, 1, 84, 48, LogoKind::Startup},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.choice << " " << c.source_width << "x"
                                    << c.source_height);
    LogoCanvas canvas;
    // No case expects Group or 1x1, so a value left unset shows.
    canvas.set_kind(LogoKind::Group);
    canvas.SetLogicalSize(1, 1);
    EXPECT_EQ(1, canvas.ApplyOutputChoice(static_cast<OutputChoice>(c.choice),
                                          c.source_width, c.source_height));
    EXPECT_EQ(c.width, canvas.logical_width());
    EXPECT_EQ(c.height, canvas.logical_height());
    EXPECT_EQ(c.kind, canvas.kind());
  }
}

TEST(LogoCanvasTest, UnknownChoiceChangesNothing) {
  LogoCanvas canvas;
  canvas.set_kind(LogoKind::Group);
  canvas.SetLogicalSize(10, 20);
  // The result is 1 here too, so only the unchanged size and kind show that the choice was
  // ignored.
  EXPECT_EQ(1,
            canvas.ApplyOutputChoice(static_cast<OutputChoice>(4), 100, 100));
  EXPECT_EQ(10, canvas.logical_width());
  EXPECT_EQ(20, canvas.logical_height());
  EXPECT_EQ(LogoKind::Group, canvas.kind());
}

TEST(LogoCanvasTest, SizeAndClearLeaveEachOtherAlone) {
  LogoCanvas canvas;
  canvas.SetPixel(80, 3, 1);
  canvas.SetLogicalSize(72, 14);
  EXPECT_EQ(1, canvas.GetPixel(80, 3));  // outside the size, kept

  canvas.set_kind(LogoKind::Startup);
  canvas.Clear();
  EXPECT_EQ(0, canvas.GetPixel(80, 3));
  EXPECT_EQ(72, canvas.logical_width());
  EXPECT_EQ(14, canvas.logical_height());
  EXPECT_EQ(LogoKind::Startup, canvas.kind());
}

}  // namespace
}  // namespace brassfinch
