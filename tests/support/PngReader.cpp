// Reference pictures read by stb_image, a decoder independent of the ones
// under test.

#include "tests/support/PngReader.h"

#include "tests/support/StbImage.h"

namespace brassfinch {

bool ReadPng(const std::vector<unsigned char>& file,
             PngPicture* out,
             std::string* error) {
  StbPicture picture;
  if (!DecodeWithStb(file, &picture, error))
    return false;
  out->width = picture.width;
  out->height = picture.height;
  out->max = picture.sixteen_bit ? 65535 : 255;
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  out->rgb.resize(3 * count);
  out->transparent.resize(count);
  // DecodeWithStb hands over 8-bit samples widened by 257, so dropping the low byte gives back the
  // file's value exactly: 0xAB comes as 0xABAB, and 0xABAB >> 8 is 0xAB.
  const unsigned shift = picture.sixteen_bit ? 0 : 8;
  for (size_t i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c)
      out->rgb[3 * i + c] =
          static_cast<uint16_t>(picture.rgba[4 * i + c] >> shift);
    // Alpha 0 alone sets the mark; a half-transparent pixel gets 0, just like an opaque one.
    out->transparent[i] = picture.rgba[4 * i + 3] == 0;
  }
  return true;
}

}  // namespace brassfinch
