#ifndef BRASSFINCH_PLATFORM_POSIX_PNG_WRITER_H_
#define BRASSFINCH_PLATFORM_POSIX_PNG_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brassfinch {

// Encodes `width` x `height` pixels of 8-bit red, green and blue (rows of
// width x 3 bytes, top row first) as a PNG file's bytes, through libspng.
// 1 with the bytes in `png`; 0 when the picture is empty or the encoder
// fails.
int EncodeRgbPng(const unsigned char* rgb,
                 int32_t width,
                 int32_t height,
                 std::vector<unsigned char>* png);

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_POSIX_PNG_WRITER_H_
