/*
 * Builds the stb_image implementation into this one source, since a second copy would clash at
 * link time, and wraps its in-memory decoder.
 */
#include "tests/support/StbImage.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb_image.h>

namespace brassfinch {

bool DecodeWithStb(const std::vector<unsigned char>& file,
                   StbPicture* out,
                   std::string* error) {
  const auto* data = file.data();
  const int size = static_cast<int>(file.size());
  int width = 0, height = 0, channels = 0;
  stbi_us* pixels =
      stbi_load_16_from_memory(data, size, &width, &height, &channels, 4);
  if (!pixels) {
    *error = stbi_failure_reason() ? stbi_failure_reason() : "refused";
    return false;
  }
  out->width = width;
  out->height = height;
  // The pixels come as 16 bits for every file, so the file's own depth has to be asked for
  // separately.
  out->sixteen_bit = stbi_is_16_bit_from_memory(data, size) != 0;
  out->rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace brassfinch
