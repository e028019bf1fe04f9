// Every file of the reference bitmap collection (kept outside the
// repository) through the decoder and the canvas: good files must give the
// pixels of their reference pictures, the others must be refused or decoded
// without harm. Run under the sanitizers this also shows that no read
// leaves its buffer.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "logo/LogoCanvas.h"
#include "logo/PictureScaler.h"
#include "tests/support/BmpFixtures.h"
#include "tests/support/PngReader.h"

namespace brassfinch {
namespace {

const std::string kSuite = std::string(BRASSFINCH_CORPUS) + "/bmpsuite";

struct IndexRow {
  std::string file;
  std::string kind;  // good, questionable, bad, related
  std::vector<std::string> references;
};

std::vector<IndexRow> ReadIndex() {
  std::vector<IndexRow> rows;
  std::ifstream in(kSuite + "/index.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t'))
      fields.push_back(field);
    if (fields.size() < 10)
      continue;
    IndexRow row{fields[0], fields[1], {}};
    std::stringstream refs(fields[9]);
    while (std::getline(refs, field, ','))
      if (field != "-")
        row.references.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

// Files this decoder refuses, and why.
const std::set<std::string> kRefused = {
    "q/rgb24rle24.bmp",     // 24-bit run-length coding of the older family
    "q/pal1huffmsb.bmp",    // fax coding
    "q/rgb24jpeg.bmp",      // embedded JPEG
    "q/rgb24png.bmp",       // embedded PNG
    "q/rgba64.bmp",         // 64 bits per pixel
    "x/ba-bm.bmp",          // a bitmap array, not a bitmap
    "b/badbitcount.bmp",    // no such depth
    "b/badheadersize.bmp",  // no such header
    "b/badplanes.bmp",      // planes must be 1
    "b/badwidth.bmp",       // negative width
    "b/reallybig.bmp",      // larger than accepted, and than the file
    "b/rletopdown.bmp",     // coded rows cannot be stored top row first
    "b/shortfile.bmp",      // pixel data cut short
};

// Where a file has several references (pixels its data leaves undefined),
// the one this decoder gives: skipped pixels take palette index 0.
std::string ChosenReference(const IndexRow& row, int width, int height) {
  for (const std::string& ref : row.references) {
    if (ref.find("-0.png") != std::string::npos)
      return ref;
  }
  // pal8nonsquare.bmp comes with the picture stretched to square pixels
  // and without; pixels are taken as stored.
  for (const std::string& ref : row.references) {
    std::ifstream in(kSuite + "/" + ref, std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)),
               std::istreambuf_iterator<char>());
    PngPicture png;
    std::string error;
    if (ReadPng(file, &png, &error) && png.width == width &&
        png.height == height)
      return ref;
  }
  return row.references.empty() ? "" : row.references[0];
}

// Files whose stored channels are wider than 8 bits and were rounded apart
// from their reference: a channel may be one step off.
const std::set<std::string> kOneStepOff = {"q/rgb32-111110.bmp"};

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>(a >> shift & 0xFF) -
                  static_cast<int>(b >> shift & 0xFF);
    if (d > tolerance || d < -tolerance)
      return false;
  }
  return true;
}

// The reference's colours as 0xRRGGBB; 16-bit channels rounded to 8 bits.
// Its fully transparent pixels are marked in `transparent`: their colour
// means nothing there, while the decoder, which ignores alpha, gives the
// colour the file stores.
bool LoadReference(const std::string& name,
                   DecodedBmp* out,
                   std::vector<unsigned char>* transparent) {
  const Bytes file = ReadFile(kSuite + "/" + name);
  PngPicture png;
  std::string error;
  if (!ReadPng(file, &png, &error)) {
    ADD_FAILURE() << name << ": " << error;
    return false;
  }
  out->width = png.width;
  out->height = png.height;
  out->pixels.resize(static_cast<size_t>(png.width) * png.height);
  for (size_t i = 0; i < out->pixels.size(); ++i) {
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) {
      const unsigned v = png.rgb[3 * i + c];
      const unsigned eight = (v * 255 + png.max / 2) / png.max;
      colour = colour << 8 | eight;
    }
    out->pixels[i] = colour;
  }
  *transparent = png.transparent;
  return true;
}

bool Dark(uint32_t rgb) {
  return IsDark(rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16);
}

TEST(BmpCorpusTest, EveryFileDecodesToItsReferenceOrIsRefused) {
  if (!std::filesystem::is_directory(kSuite))
    GTEST_SKIP() << "the bitmap collection is not at " << kSuite;
  const std::vector<IndexRow> index = ReadIndex();
  ASSERT_GE(index.size(), 80u) << "index.tsv has too few rows";

  TestPlatform platform;
  int compared = 0;
  for (const IndexRow& row : index) {
    SCOPED_TRACE(row.file);
    const std::string path = kSuite + "/" + row.file;
    const bool refused = kRefused.count(row.file) > 0;

    DecodedBmp decoded;
    const int result = DecodeBmpFile(platform, path, &decoded);
    EXPECT_EQ(refused ? 0 : 1, result);

    // Through the canvas, with both settings: a refused file leaves it
    // untouched.
    for (int stretch : {0, 1}) {
      LogoCanvas canvas;
      canvas.SetPixel(3, 3, 1);
      canvas.SetLogicalSize(50, 50);
      const int loaded = canvas.LoadBitmapFile(platform, path.c_str(), stretch,
                                               OutputChoice::Auto);
      EXPECT_EQ(refused ? 0 : 1, loaded) << "stretch " << stretch;
      if (refused) {
        EXPECT_EQ(50, canvas.logical_width());
        EXPECT_EQ(1, canvas.GetPixel(3, 3));
      }
    }
    if (refused || !result || row.references.empty())
      continue;

    const std::string chosen =
        ChosenReference(row, decoded.width, decoded.height);
    SCOPED_TRACE(chosen);
    DecodedBmp reference;
    std::vector<unsigned char> transparent;
    if (!LoadReference(chosen, &reference, &transparent))
      continue;
    ASSERT_EQ(reference.width, decoded.width);
    ASSERT_EQ(reference.height, decoded.height);
    const int tolerance = kOneStepOff.count(row.file) ? 1 : 0;
    int wrong = 0;
    size_t opaque = 0;
    for (size_t i = 0; i < decoded.pixels.size(); ++i) {
      if (transparent[i])
        continue;
      ++opaque;
      wrong += !Near(decoded.pixels[i], reference.pixels[i], tolerance);
    }
    EXPECT_EQ(0, wrong) << "pixels differing from the reference";
    EXPECT_GT(opaque, decoded.pixels.size() / 2);
    ++compared;

    // Copied without stretching, every pixel is the decoded one, reduced.
    LogoCanvas canvas;
    ASSERT_EQ(1, canvas.LoadBitmapFile(platform, path.c_str(), 0,
                                       OutputChoice::Auto));
    int wrong_bits = 0;
    for (int y = 0; y < LogoCanvas::kSurfaceHeight; ++y) {
      for (int x = 0; x < LogoCanvas::kSurfaceWidth; ++x) {
        const bool inside = x < reference.width && y < reference.height;
        const bool dark = inside && Dark(decoded.at(x, y));
        wrong_bits += canvas.GetPixel(x, y) != dark;
      }
    }
    EXPECT_EQ(0, wrong_bits) << "canvas pixels differing";
  }
  EXPECT_GE(compared, 60);
}

}  // namespace
}  // namespace brassfinch
