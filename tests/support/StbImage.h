#ifndef BRASSFINCH_TESTS_SUPPORT_STB_IMAGE_H_
#define BRASSFINCH_TESTS_SUPPORT_STB_IMAGE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace brassfinch {

// A picture decoded by stb_image: red, green, blue and alpha of each pixel
// in 16 bits (8-bit samples widened by 257), top row first.
struct StbPicture {
  int width = 0;
  int height = 0;
  // Whether the file's samples were 16 bits wide.
  bool sixteen_bit = false;
  std::vector<uint16_t> rgba;
};

// Decodes a PNG, GIF (first frame) or BMP held in `file`. False, with the
// decoder's reason in `error`, when it refuses the file.
bool DecodeWithStb(const std::vector<unsigned char>& file,
                   StbPicture* out,
                   std::string* error);

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_STB_IMAGE_H_
