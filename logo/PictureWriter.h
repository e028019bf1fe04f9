#ifndef BRASSFINCH_LOGO_PICTURE_WRITER_H_
#define BRASSFINCH_LOGO_PICTURE_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brassfinch {

class JobControl;
class LogoCanvas;

// A logo as a one-bit picture for people to see and touch up: the logical
// area of the canvas, rows top first, packed as the canvas packs them (the
// leftmost pixel in each byte's top bit) with the bits past the width
// clear. Index 0 is an off pixel, index 1 an on pixel.
struct OneBitPicture {
  int32_t width = 0;
  int32_t height = 0;
  size_t row_bytes = 0;
  std::vector<unsigned char> rows;
  // Red, green and blue of each index, 0xRRGGBB.
  uint32_t colours[2] = {0xFFFFFF, 0x000000};
};

// The handset's own colours: off is its green, on black.
inline constexpr uint32_t kLcdOffColour = 0x66CC66;

// The picture of a canvas: black on white, or in the handset's colours when
// `lcd` is set. Empty (width or height 0) for a logo without pixels.
OneBitPicture MakeLogoPicture(const LogoCanvas& canvas, bool lcd);

// A one-bit bitmap file: the file header, a 40-byte information header, the
// two colours and the rows bottom row first, each padded to four bytes.
// 0 for a picture without pixels, which the format cannot hold.
int BuildBmpBytes(const OneBitPicture& picture,
                  std::vector<unsigned char>* out,
                  JobControl* control);

// A one-bit palette PNG through the system's encoder; each platform library
// defines it. 0, with the reason told to `control`, when there is no
// encoder or it fails, and for a picture without pixels.
int EncodeSystemPng(const OneBitPicture& picture,
                    std::vector<unsigned char>* out,
                    JobControl* control);

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_PICTURE_WRITER_H_
