#ifndef BRASSFINCH_RINGTONE_TONE_DETAILS_H_
#define BRASSFINCH_RINGTONE_TONE_DETAILS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ringtone/Tone.h"
#include "ringtone/TonePerformance.h"

namespace brassfinch {

// A ringtone as it was written.
struct ToneDetails {
  std::string name;
  int32_t notes = 0;  // note instructions, rests included
  int32_t instructions = 0;
  int32_t patterns = 0;
  size_t bytes = 0;  // of the encoded stream
  // The stream as it was written, its first `bytes` bytes: what Play and
  // the MIDI and WAV renderings are made from, so that what is heard is
  // what the file holds.
  std::array<unsigned char, Tone::kMaxStreamBytes> stream = {};
};

// The details of a tone encoded as the `encoded_bytes` bytes at `stream`,
// held to Tone::kMaxStreamBytes; a copy of the stream is kept. A null
// `stream` leaves the copy all zeros, a stream that plays nothing.
void FillToneDetails(const Tone& tone,
                     const unsigned char* stream,
                     size_t encoded_bytes,
                     ToneDetails* details);

// Performs the tone as it was written: the stream kept in `details`,
// decoded and performed once through into `out`. Play and the MIDI and WAV
// renderings all start here. A stream that breaks off keeps what came
// before the fault, as the decoder reads it; an empty stream is a tone of
// no notes. 0 when no block for the decoded tone can be had.
int PerformWrittenTone(const ToneDetails& details, TonePerformance* out);

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_TONE_DETAILS_H_
