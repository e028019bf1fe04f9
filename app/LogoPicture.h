#ifndef BRASSFINCH_APP_LOGO_PICTURE_H_
#define BRASSFINCH_APP_LOGO_PICTURE_H_

#include <cstdint>
#include <vector>

#include "logo/LogoDetails.h"

namespace brassfinch {

// A logo drawn as the handset's screen shows it, in 8-bit red, green and
// blue: black for an on pixel, the background green (0x66CC66) for an off
// one, each logo pixel a square of `zoom` x `zoom`.
struct LogoPicture {
  int32_t width = 0;
  int32_t height = 0;
  int zoom = 0;
  // Rows of width x 3 bytes, top row first.
  std::vector<unsigned char> rgb;
};

// The largest side asked for: a picture of at most 4096 x 4096 pixels
// (48 MiB), beyond any thumbnail a desktop asks for.
constexpr int32_t kMaxLogoPictureSize = 4096;

// Draws `logo` at the largest whole zoom at which it fits `size` x `size`
// pixels (at least 1, so a logo wider than `size` is drawn at its own
// size). A logo without pixels gives an empty picture. 0 for a size outside
// 1 to kMaxLogoPictureSize, else 1.
int DrawLogoPicture(const LogoDetails& logo, int32_t size, LogoPicture* out);

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_LOGO_PICTURE_H_
