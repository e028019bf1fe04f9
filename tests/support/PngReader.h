#ifndef BRASSFINCH_TESTS_SUPPORT_PNG_READER_H_
#define BRASSFINCH_TESTS_SUPPORT_PNG_READER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace brassfinch {

// A decoded PNG picture: red, green, blue of each pixel, top row first,
// each channel 0 to `max` (255, or 65535 for 16-bit files). Alpha is
// dropped, except that fully transparent pixels (alpha 0, a transparent
// palette entry or the transparent colour key) are marked.
struct PngPicture {
  int width = 0;
  int height = 0;
  unsigned max = 255;
  std::vector<uint16_t> rgb;
  std::vector<unsigned char> transparent;
};

// Reads the non-interlaced PNG files that serve as reference pictures
// (grey, palette, RGB and RGBA, 1 to 16 bits). Returns false, with a reason
// in `error`, for anything else or a damaged file.
bool ReadPng(const std::vector<unsigned char>& file,
             PngPicture* out,
             std::string* error);

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_PNG_READER_H_
