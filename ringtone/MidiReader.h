#ifndef BRASSFINCH_RINGTONE_MIDI_READER_H_
#define BRASSFINCH_RINGTONE_MIDI_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/Platform.h"
#include "ringtone/Tone.h"

namespace brassfinch {

class JobControl;

// The largest MIDI file read; larger ones are refused before anything is
// allocated for them.
inline constexpr size_t kMaxMidiFileBytes = 16 * 1024 * 1024;

// How a MIDI file becomes a tone.
struct MidiReadSettings {
  // The channel the melody is taken from, 1 to 16; 0 to take the channel
  // (other than 10, the drums) with the most notes.
  int channel = 0;
};

// Reads a Standard MIDI File (format 0 or 1; a format 2 file's tracks are
// read as one) into `tone`, which is emptied first:
// - the melody is the highest note sounding at each moment on one channel;
// - the tempo is the table entry nearest the file's first tempo (120 beats
//   a minute when it gives none), and every length is measured in quarter
//   notes of that first tempo, so that later tempo changes keep the time;
// - each note and rest takes the nearest length the stream holds, from a
//   whole to a thirty-second, plain, dotted, double dotted or two-thirds,
//   each measured from where the lengths before it ended so that no error
//   adds up; silence before the first note is left out;
// - the tune moves by whole octaves so that most of its notes lie in the
//   handset's four octaves, and the notes still outside are folded in;
// - the name is the first track name, else `fallback_name`.
// Returns 1 when the tone holds a tune; 0 for a file that is no MIDI file
// or holds no notes on the melody's channel, with the reason told to
// `control`, which also hears when a tune longer than a tone holds was cut.
int ReadMidiTone(const unsigned char* data,
                 size_t size,
                 const MidiReadSettings& settings,
                 std::string_view fallback_name,
                 Tone* tone,
                 JobControl* control);

// The same for a file; the name falls back to the file's own name without
// its extension.
int LoadMidiFile(Platform& platform,
                 const char* path,
                 const MidiReadSettings& settings,
                 Tone* tone,
                 JobControl* control);

// What the reader made of a file, for tests and the fuzz target: the
// octaves the tune was moved by (up is positive) and the channel taken.
struct MidiReading {
  int octave_shift = 0;
  int channel = 0;
};
int ReadMidiToneWithReading(const unsigned char* data,
                            size_t size,
                            const MidiReadSettings& settings,
                            std::string_view fallback_name,
                            Tone* tone,
                            JobControl* control,
                            MidiReading* reading);

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_MIDI_READER_H_
