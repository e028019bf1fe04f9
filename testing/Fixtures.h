#ifndef BRASSFINCH_TESTING_FIXTURES_H_
#define BRASSFINCH_TESTING_FIXTURES_H_

#include <string>

#include "testing/BmpBuilder.h"

namespace brassfinch {

// Realistic sources of every kind, built byte by byte.
Bytes MakeVkt();                  // an 84 x 48 startup logo
Bytes MakePixelText(bool group);  // 72 x 14, ".ngg" when `group`
Bytes MakeStartupLogo();          // one picture chunk
Bytes MakeOtb();                  // 72 x 14
// A bottom-up bitmap with 1 or 24 bits per pixel: a diagonal pattern.
Bytes MakeBitmap(int width, int height, int bits);
// A bottom-up 8-bit run-length-coded bitmap of bands of colour.
Bytes MakeRle8Bitmap(int width, int height);
std::string MakeTuneText();      // a typical tune
std::string MakeLongTuneText();  // 1,024 bytes of notes
// 1,024 bytes of notes, rests, octave, style and volume changes in an order
// that no branch predictor learns.
std::string MakeMixedTuneText();

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTING_FIXTURES_H_
