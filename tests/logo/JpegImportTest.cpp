// JPEG pictures through the system's decoder, checked against stb_image on
// the pictures tests/tools/make_jpeg_fixtures.py makes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/JobControl.h"
#include "logo/ExifOrientation.h"
#include "logo/LogoCanvas.h"
#include "logo/PictureFile.h"
#include "tests/support/CanvasState.h"
#include "tests/support/PictureChecks.h"

namespace brassfinch {
namespace {

std::string Fixture(const std::string& name) {
  return std::string(BRASSFINCH_TEST_DATA) + "/jpeg/" + name;
}

// A picture as R + 2G + B of 8-bit channels, top row first.
struct Levels {
  int width = 0;
  int height = 0;
  std::vector<int> level;
  int at(int x, int y) const {
    return level[static_cast<size_t>(y) * width + x];
  }
};

// Decodes the file whole through the row source, upright.
int DecodeJpeg(Platform& platform,
               const std::string& path,
               Levels* out,
               JobControl* control = nullptr,
               int32_t shrink = 1) {
  PictureFile picture;
  if (!picture.Open(platform, path.c_str(), PictureFormat::kJpeg, control))
    return 0;
  picture.Shrink(shrink);
  out->width = picture.width();
  out->height = picture.height();
  out->level.assign(static_cast<size_t>(out->width) * out->height, -1);
  if (!picture.Start(RowForm::kColours, out->width, out->height))
    return 0;
  const int direction = picture.top_down() ? 1 : -1;
  PictureRowBatch batch;
  while (picture.NextRows(&batch)) {
    for (int i = 0; i < batch.count; ++i) {
      const int y = batch.y + direction * i;
      if (y < 0 || y >= out->height)
        return 0;
      const unsigned char* row = batch.pixels + batch.stride * i;
      for (int x = 0; x < out->width; ++x)
        out->level[static_cast<size_t>(y) * out->width + x] =
            row[3 * x] + 2 * row[3 * x + 1] + row[3 * x + 2];
    }
  }
  return !picture.failed();
}

// stb_image's decoding of the stored picture, turned upright by
// `orientation` as Exif defines it.
Levels StbUpright(const std::vector<unsigned char>& file, int orientation) {
  StbPicture stb;
  std::string error;
  EXPECT_TRUE(DecodeWithStb(file, &stb, &error)) << error;
  const int w = stb.width, h = stb.height;
  const bool side = orientation >= 5;
  Levels out;
  out.width = side ? h : w;
  out.height = side ? w : h;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      int sx = x, sy = y;
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          break;
        case 3:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 4:
          sy = h - 1 - y;
          break;
        case 5:
          sx = y;
          sy = x;
          break;
        case 6:
          sx = y;
          sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y;
          sy = x;
          break;
        default:
          break;
      }
      const uint16_t* p = &stb.rgba[(static_cast<size_t>(sy) * w + sx) * 4];
      out.level.push_back((p[0] + 2 * p[1] + p[2]) / 257);
    }
  }
  return out;
}

// The largest and the mean difference of two pictures of one size.
void Compare(const Levels& a, const Levels& b, int* largest, double* mean) {
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  long total = 0;
  *largest = 0;
  for (size_t i = 0; i < a.level.size(); ++i) {
    const int d = std::abs(a.level[i] - b.level[i]);
    total += d;
    *largest = std::max(*largest, d);
  }
  *mean = static_cast<double>(total) / a.level.size();
}

#ifdef _WIN32
constexpr int kLargestDifference = 48;
// The system's decoder reads no reduced pictures.
constexpr int kHalf = 1;
#else
constexpr int kLargestDifference = 32;
constexpr int kHalf = 2;
#endif

class JpegImportTest : public ::testing::Test {
 protected:
  void SetUp() override { SKIP_WITHOUT_SYSTEM_PICTURES(); }
  TestPlatform platform_;
  TempDir dir_;
};

TEST_F(JpegImportTest, EveryKindDecodesAsStbImageDecodesIt) {
  // Two integer inverse transforms and two upsamplers differ by a few
  // steps a channel: R + 2G + B within 4 x 8, 4 x 1.5 on average. The
  // Windows imaging component's decoder differs more at sharp colour edges.
  for (const char* name :
       {"baseline.jpg", "progressive.jpg", "grey.jpg", "restarts.jpg",
        "subsampled.jpg", "cmyk.jpg", "orientation1.jpg", "orientation2.jpg",
        "orientation3.jpg", "orientation4.jpg", "orientation5.jpg",
        "orientation6.jpg", "orientation7.jpg", "orientation8.jpg"}) {
    SCOPED_TRACE(name);
    const std::vector<unsigned char> file = ReadFile(Fixture(name));
    const std::string stem(name);
    const int orientation =
        stem.rfind("orientation", 0) == 0 ? stem[11] - '0' : 1;
    Levels ours;
    ASSERT_EQ(1, DecodeJpeg(platform_, Fixture(name), &ours));
    const Levels theirs = StbUpright(file, orientation);
    int largest = 0;
    double mean = 0;
    Compare(ours, theirs, &largest, &mean);
    EXPECT_LE(largest, kLargestDifference);
    EXPECT_LE(mean, 6.0);
    // Upright, every one is the 37 x 23 picture with its dark corner at the
    // top left.
    EXPECT_EQ(37, ours.width);
    EXPECT_EQ(23, ours.height);
    EXPECT_LT(ours.at(2, 2), 80);
    EXPECT_GT(ours.at(35, 21), 200);
  }
}

TEST_F(JpegImportTest, OrientationsGiveTheUprightPicture) {
  Levels upright;
  ASSERT_EQ(1, DecodeJpeg(platform_, Fixture("baseline.jpg"), &upright));
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    Levels turned;
    ASSERT_EQ(1, DecodeJpeg(platform_,
                            Fixture("orientation" +
                                    std::to_string(orientation) + ".jpg"),
                            &turned));
    int largest = 0;
    double mean = 0;
    Compare(upright, turned, &largest, &mean);
    // Each was coded from a turned picture: its own rounding, the same
    // picture.
    EXPECT_LE(mean, 8.0);
  }
}

TEST_F(JpegImportTest, CmykIsReadAsItsColours) {
  Levels colour, inks;
  ASSERT_EQ(1, DecodeJpeg(platform_, Fixture("baseline.jpg"), &colour));
  ASSERT_EQ(1, DecodeJpeg(platform_, Fixture("cmyk.jpg"), &inks));
  int largest = 0;
  double mean = 0;
  Compare(colour, inks, &largest, &mean);
  EXPECT_LE(mean, 8.0);
}

TEST_F(JpegImportTest, CutShortAndDamagedFilesAreRefusedAndNothingReplaced) {
  const std::vector<unsigned char> file = ReadFile(Fixture("restarts.jpg"));
  std::vector<std::vector<unsigned char>> bad;
  // Every cut before the last bytes of picture data.
  for (size_t size = 0; size + 2 < file.size(); size += 7)
    bad.emplace_back(file.begin(), file.begin() + size);
  // Restart markers out of their order, and a marker inside the data.
  std::vector<unsigned char> shuffled = file;
  size_t markers = 0;
  size_t scan = 0;
  while (scan + 1 < file.size() &&
         !(file[scan] == 0xFF && file[scan + 1] == 0xDA))
    ++scan;
  for (size_t i = scan; i + 1 < shuffled.size(); ++i) {
    if (shuffled[i] == 0xFF && shuffled[i + 1] >= 0xD0 &&
        shuffled[i + 1] <= 0xD7 && ++markers == 2)
      shuffled[i + 1] = 0xD5;
  }
  ASSERT_GE(markers, 2u);
  std::vector<unsigned char> marker = file;
  const size_t middle = (scan + marker.size()) / 2;
  marker[middle] = 0xFF;
  marker[middle + 1] = 0xC4;
#ifndef _WIN32
  // The Windows imaging component reads on over damaged picture data (it
  // refuses files cut short only).
  bad.push_back(shuffled);
  bad.push_back(marker);
#endif
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(testing::Message()
                 << "case " << i << ", " << bad[i].size() << " bytes");
    const std::string path = dir_.Path("bad.jpg");
    WriteFile(path, bad[i]);
    LogoCanvas canvas;
    Scribble(&canvas);
    const CanvasState before = StateOf(canvas);
    JobControl control;
    for (int stretch : {0, 1}) {
      EXPECT_EQ(0, canvas.LoadLogoFile(platform_, path.c_str(), stretch,
                                       OutputChoice::Auto, &control));
      EXPECT_TRUE(before == StateOf(canvas));
      ASSERT_NE(nullptr, control.reason());
    }
  }
}

TEST_F(JpegImportTest, ReadReducedTheLogoStaysWithinTheDecodersTolerance) {
  // 1200 x 700 stretched into a logo 8 or more times smaller both ways is
  // read at a half (84 x 48) or a quarter (72 x 28, 72 x 14) of its size;
  // the logo is the exact average of stb_image's full decoding but for a
  // few pixels next to the threshold.
  Levels half;
  ASSERT_EQ(1, DecodeJpeg(platform_, Fixture("photo.jpg"), &half, nullptr, 2));
  EXPECT_EQ(1200 / kHalf, half.width);
  EXPECT_EQ(700 / kHalf, half.height);
  LevelPicture full;
  std::string error;
  ASSERT_TRUE(StbLevels(ReadFile(Fixture("photo.jpg")), &full, &error))
      << error;
  for (OutputChoice choice :
       {OutputChoice::StartupGraphic, OutputChoice::Logo3210,
        OutputChoice::GroupGraphic}) {
    SCOPED_TRACE(static_cast<int>(choice));
    LogoCanvas canvas;
    ASSERT_EQ(1, canvas.LoadLogoFile(platform_, Fixture("photo.jpg").c_str(), 1,
                                     choice));
    const int pixels = canvas.logical_width() * canvas.logical_height();
    EXPECT_LE(CountCanvasDifferences(canvas, full, 1), pixels / 100 + 1);
  }
}

TEST(ExifOrientationTest, ReadsTheTagInEitherByteOrder) {
  // "Exif\0\0", a TIFF header, one entry: tag 0x0112, SHORT, count 1.
  const Bytes little = {'E', 'x', 'i',  'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                        1,   0,   0x12, 1,   3, 0, 1,   0,   0,  0, 6, 0, 0, 0};
  const Bytes big = {'E', 'x', 'i', 'f',  0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                     0,   1,   1,   0x12, 0, 3, 0,   0,   0, 1,  0, 8, 0, 0};
  EXPECT_EQ(6, ExifOrientation(little.data(), little.size()));
  EXPECT_EQ(8, ExifOrientation(big.data(), big.size()));
  // Cut anywhere, it gives upright, never a read past the end.
  for (size_t size = 0; size < little.size(); ++size)
    EXPECT_EQ(size >= 28 ? 6 : 1, ExifOrientation(little.data(), size)) << size;
  Bytes nine = little;
  nine[24] = 9;
  EXPECT_EQ(1, ExifOrientation(nine.data(), nine.size()));
  Bytes far = little;
  far[10] = 0xF0;  // the directory past the end
  EXPECT_EQ(1, ExifOrientation(far.data(), far.size()));
}

}  // namespace
}  // namespace brassfinch
