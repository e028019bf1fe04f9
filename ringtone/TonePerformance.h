#ifndef BRASSFINCH_RINGTONE_TONE_PERFORMANCE_H_
#define BRASSFINCH_RINGTONE_TONE_PERFORMANCE_H_

#include <cstdint>

#include "ringtone/Tone.h"

namespace brassfinch {

// What happens at one moment of a tone as a handset plays it.
enum ToneEventKind : uint8_t {
  kEventNote,    // a pitch sounds
  kEventPause,   // silence for a length
  kEventTempo,   // a new tempo from here on
  kEventStyle,   // a new style from here on
  kEventVolume,  // a new volume from here on
};

// How much of its length a note sounds in each style; the rest of the
// length is silence before the next note.
enum ToneStyle : uint8_t {
  kStyleNatural = 0,     // 7/8 of the length
  kStyleContinuous = 1,  // all of it
  kStyleStaccato = 2,    // 1/2 of it
};

// One timed event. Times are given two ways: in ticks of a quarter note
// (exact, for MIDI) and in microseconds (each rounded to the nearest, from
// the start of the tone). Every event also carries the state in force at
// its start: tempo, style and volume.
struct ToneEvent {
  ToneEventKind kind = kEventNote;
  ToneStyle style = kStyleNatural;
  uint8_t volume = 0;  // 0 (silent) to 15
  // Notes and pauses: the octave, 4 to 7, and the note value, 1 (C) to 13
  // (the C above B); 0 for a pause.
  uint8_t octave = 0;
  uint8_t note_value = 0;
  // Notes: the MIDI key (C of octave 4 is 60, its A 69) and the frequency
  // in thousandths of a hertz (A of octave 4 is 440,000).
  int32_t midi_note = 0;
  int64_t millihertz = 0;
  // Tempo in beats (quarter notes) per minute, and the length of a quarter
  // note in microseconds, as a MIDI file states it.
  int32_t tempo = 0;
  int32_t quarter_us = 0;
  // Start, whole length, and the part that sounds (notes only; 0 for the
  // rest). A tempo, style or volume change takes no time.
  int64_t start_tick = 0;
  int64_t length_ticks = 0;
  int64_t sound_ticks = 0;
  int64_t start_us = 0;
  int64_t length_us = 0;
  int64_t sound_us = 0;
};

// A tone played once through: its instruction list from the first to the
// last instruction, one pass. The loop value is not played. The stream
// writes the tone's one loop value into each of its patterns, which are
// slices of 80 instructions cut for the stream's sake, so repeating each
// would repeat pieces of the tune rather than the tune, and 15 means "for
// ever". It is kept, so that a player can repeat the whole.
//
// Before the first instruction the tone plays in octave 5, at 63 beats per
// minute, natural style and volume 7, the state a tone that does not ask
// for another starts in. A scale change is no event of its own: it sets
// the octave of the notes after it, counted by the two bits the stream
// sends (4 + the octave's low 2 bits), so that a tone sounds as the stream
// written from it does. Values only a raw stream holds are played too:
// note values 14 and 15 name no note and keep their time as a pause, the
// reserved fourth style plays natural, and duration codes 6 and 7 go on
// halving (the 64th and 128th that the text notation's 64 and 128 give).
class TonePerformance {
 public:
  // Ticks per quarter note: every length a note can have, in every style,
  // is a whole number of ticks.
  static constexpr int32_t kTicksPerQuarter = 3072;
  // Every instruction gives at most one event.
  static constexpr int32_t kMaxEvents = Tone::kMaxInstructions;
  static constexpr int32_t kStartTempo = 63;
  static constexpr uint8_t kStartOctave = 5;
  static constexpr uint8_t kStartVolume = 7;
  // The longest a tone can last: 512 whole double-dotted notes at the
  // slowest tempo, 25 beats per minute (2.4 s a quarter): 8,601.6 s.
  static constexpr int64_t kMaxLengthUs = int64_t{kMaxEvents} * 7 * 2'400'000;

  TonePerformance() = default;
  virtual ~TonePerformance() = default;

  // Plays `tone` once through, replacing what the performance held.
  void Perform(const Tone& tone);

  int32_t event_count() const { return event_count_; }
  const ToneEvent* events() const { return events_; }
  // The end of the last note or pause.
  int64_t length_ticks() const { return length_ticks_; }
  int64_t length_us() const { return length_us_; }
  const char* name() const { return name_; }
  int32_t loop_value() const { return loop_value_; }

  // The length in ticks of a note with a duration code (0 whole to 5
  // thirty-second; 6 and 7 go on halving) and a duration specifier (0
  // none, 1 dotted x 1.5, 2 double dotted x 1.75, 3 two-thirds).
  static int64_t NoteTicks(unsigned duration_code, unsigned specifier);
  // The part of a length that sounds in a style.
  static int64_t SoundTicks(int64_t length_ticks, ToneStyle style);
  // Microseconds a quarter note lasts at a tempo, rounded.
  static int32_t QuarterMicroseconds(int32_t bpm);
  // The frequency of a note value (1 to 13) in an octave (4 to 7), in
  // thousandths of a hertz; equal temperament from A = 440 Hz in octave 4.
  static int64_t NoteMillihertz(unsigned note_value, unsigned octave);

 private:
  void Add(const ToneEvent& event);

  int32_t event_count_ = 0;
  int64_t length_ticks_ = 0;
  int64_t length_us_ = 0;
  int32_t loop_value_ = 0;
  char name_[Tone::kNameSize] = "";
  ToneEvent events_[kMaxEvents];
};

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_TONE_PERFORMANCE_H_
