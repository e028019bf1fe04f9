#ifndef BRASSFINCH_RINGTONE_TONE_MIDI_H_
#define BRASSFINCH_RINGTONE_TONE_MIDI_H_

#include <cstddef>

#include "base/Platform.h"
#include "ringtone/TonePerformance.h"

namespace brassfinch {

// The General MIDI program the tune is played on, counted from 0: program
// 81 of the instrument list, "Lead 1 (square)", the sound of a handset's
// buzzer.
inline constexpr unsigned kMidiSquareLeadProgram = 80;

// The largest file a performance gives: the header chunk (14 bytes), the
// track chunk's header (8), the track name (19 with a 15-character name),
// the first tempo (7), the program (3), the end of the track (7 with the
// longest delta), and for each of at most 512 events at most 14 bytes: a
// note's on and off, each a 4-byte delta and 3 bytes.
inline constexpr size_t kMaxMidiBytes =
    14 + 8 + 19 + 7 + 3 + 7 + 14 * TonePerformance::kMaxEvents;

// Writes the performance as a Standard MIDI File into `out`: format 0, one
// track named after the tone, TonePerformance::kTicksPerQuarter ticks a
// quarter note, a tempo event at the start and at every change, the square
// lead on channel 1, and a note on and off for every note (off after the
// part its style sounds). The velocity follows the volume, 15 giving 127;
// a note at volume 0 is silent and gets no events. The track ends where
// the last note or pause does. Returns the file's size, or 0 when it does
// not fit in `capacity` (kMaxMidiBytes always does). The same performance
// always gives the same bytes.
size_t BuildMidiFile(const TonePerformance& performance,
                     unsigned char* out,
                     size_t capacity);

// Builds the MIDI file and writes it to `path` through WriteFileSafely.
// 1 when the file holds it.
int WriteMidiFile(Platform& platform,
                  const char* path,
                  const TonePerformance& performance);

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_TONE_MIDI_H_
