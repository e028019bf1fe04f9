#ifndef BRASSFINCH_APP_JOB_DETAILS_H_
#define BRASSFINCH_APP_JOB_DETAILS_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "logo/LogoCanvas.h"
#include "ringtone/Tone.h"

namespace brassfinch {

// A logo as it was written: what a preview draws and a result line names.
struct LogoDetails {
  LogoKind kind = LogoKind::Network;
  // The logical size, held to the surface, as the native file's header
  // gives it.
  int32_t width = 0;
  int32_t height = 0;
  // A copy of the canvas's whole surface, rows of LogoCanvas::kRowStride
  // bytes, the leftmost pixel in each byte's top bit.
  std::array<unsigned char, LogoCanvas::kSurfaceBytes> surface = {};

  // 1 when the pixel is on (black); 0 off, or outside the surface.
  int Pixel(int32_t x, int32_t y) const;
};

// A ringtone as it was written.
struct ToneDetails {
  std::string name;
  int32_t notes = 0;  // note instructions, rests included
  int32_t instructions = 0;
  int32_t patterns = 0;
  size_t bytes = 0;  // of the encoded stream
  // The stream as it was written, its first `bytes` bytes: what Play
  // renders, so that what is heard is what the file holds.
  std::array<unsigned char, Tone::kMaxStreamBytes> stream = {};
};

// What a result shows beyond its outcome: the logo or the ringtone that was
// written (a blank logo or an empty ringtone too), and a remark on what of
// the source was left out.
struct JobDetails {
  enum class Kind { kNone, kLogo, kTone };
  Kind kind = Kind::kNone;
  LogoDetails logo;  // for kLogo
  ToneDetails tone;  // for kTone
  // JobControl::note(): static words, or null.
  const char* note = nullptr;
};

// The details of a canvas about to be written.
void FillLogoDetails(const LogoCanvas& canvas, JobDetails* details);
// The details of a tone encoded as the `encoded_bytes` bytes at `stream`,
// held to Tone::kMaxStreamBytes; a copy of the stream is kept. A null
// `stream` leaves the copy all zeros, a stream that plays nothing.
void FillToneDetails(const Tone& tone,
                     const unsigned char* stream,
                     size_t encoded_bytes,
                     JobDetails* details);

// The largest whole zoom at which a logo of `width` x `height` fits into
// `room_width` x `room_height` pixels, at least 1; 0 for a logo without
// pixels. A preview draws it so.
constexpr int PreviewZoom(int32_t width,
                          int32_t height,
                          int32_t room_width,
                          int32_t room_height) {
  if (width <= 0 || height <= 0)
    return 0;
  const int32_t zoom = std::min(room_width / width, room_height / height);
  return zoom > 1 ? zoom : 1;
}

// "startup graphic", "group graphic", "3210 logo" or "network logo".
const char* LogoKindWords(LogoKind kind);
// A logo's kind and size in words: "startup graphic 84 × 48".
std::string DescribeLogo(const LogoDetails& logo);
// A ringtone in words: "Tune: 41 notes, 58 bytes".
std::string DescribeTone(const ToneDetails& tone);

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_JOB_DETAILS_H_
