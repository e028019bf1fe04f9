// A tone played once through: the instruction list turned into timed notes,
// pauses and changes of tempo, style and volume.

#include "ringtone/TonePerformance.h"

#include <cstring>

namespace brassfinch {
namespace {

// C to the C above B of octave 4, in thousandths of a hertz: A is 440 Hz
// and each semitone a twelfth root of 2 from it, rounded.
constexpr int64_t kOctave4Millihertz[13] = {
    261'626, 277'183, 293'665, 311'127, 329'628, 349'228, 369'994,
    391'995, 415'305, 440'000, 466'164, 493'883, 523'251};

// A whole note is four quarters.
constexpr int64_t kWholeTicks = 4 * TonePerformance::kTicksPerQuarter;

// The highest note value with a pitch: 13, the C above B, which a
// sharpened B gives. 14 and 15 name no note; they keep their time silent.
constexpr unsigned kHighestNoteValue = 13;

// Where a tempo took effect, for turning ticks into microseconds: each
// tempo counts from its own start, so a change never moves what came
// before it.
struct TempoSegment {
  int64_t start_tick = 0;
  int64_t start_us = 0;
  int32_t quarter_us = 0;

  int64_t MicrosecondsAt(int64_t tick) const {
    return start_us + ((tick - start_tick) * quarter_us +
                       TonePerformance::kTicksPerQuarter / 2) /
                          TonePerformance::kTicksPerQuarter;
  }
};

ToneStyle StyleOf(uint8_t value) {
  // The fourth style code is reserved; a tone that holds it plays natural.
  const unsigned code = value >> 6;
  return code <= kStyleStaccato ? static_cast<ToneStyle>(code) : kStyleNatural;
}

}  // namespace

int64_t TonePerformance::NoteTicks(unsigned duration_code, unsigned specifier) {
  const int64_t base = kWholeTicks >> (duration_code & 7);
  switch (specifier & 3) {
    case 1:  // dotted
      return base * 3 / 2;
    case 2:  // double dotted
      return base * 7 / 4;
    case 3:  // two-thirds: three in the time of two
      return base * 2 / 3;
    default:
      return base;
  }
}

int64_t TonePerformance::SoundTicks(int64_t length_ticks, ToneStyle style) {
  switch (style) {
    case kStyleContinuous:
      return length_ticks;
    case kStyleStaccato:
      return length_ticks / 2;
    default:
      return length_ticks * 7 / 8;
  }
}

int32_t TonePerformance::QuarterMicroseconds(int32_t bpm) {
  if (bpm <= 0)
    return 0;
  return static_cast<int32_t>((int64_t{60'000'000} + bpm / 2) / bpm);
}

int64_t TonePerformance::NoteMillihertz(unsigned note_value, unsigned octave) {
  if (note_value < 1 || note_value > kHighestNoteValue || octave < 4 ||
      octave > 7)
    return 0;
  return kOctave4Millihertz[note_value - 1] << (octave - 4);
}

void TonePerformance::Add(const ToneEvent& event) {
  if (event_count_ < kMaxEvents)
    events_[event_count_++] = event;
}

void TonePerformance::Perform(const Tone& tone) {
  event_count_ = 0;
  std::strncpy(name_, tone.name(), sizeof(name_) - 1);
  name_[sizeof(name_) - 1] = 0;
  loop_value_ = tone.loop_value();

  uint8_t octave = kStartOctave;
  ToneEvent state;
  state.style = kStyleNatural;
  state.volume = kStartVolume;
  state.tempo = kStartTempo;
  state.quarter_us = QuarterMicroseconds(kStartTempo);
  TempoSegment segment;
  segment.quarter_us = state.quarter_us;
  int64_t tick = 0;

  const int32_t count = tone.instruction_count();
  for (int32_t i = 0; i < count; ++i) {
    const ToneInstruction& in = tone.instructions()[i];
    ToneEvent event = state;
    event.start_tick = tick;
    event.start_us = segment.MicrosecondsAt(tick);
    switch (in.kind) {
      case InstrNote: {
        const unsigned value = in.value >> 4;
        const int64_t length = NoteTicks(in.duration >> 5, in.specifier >> 6);
        const bool sounds = value >= 1 && value <= kHighestNoteValue;
        event.kind = sounds ? kEventNote : kEventPause;
        event.octave = octave;
        event.note_value = sounds ? static_cast<uint8_t>(value) : 0;
        if (sounds) {
          event.midi_note = 12 * (octave + 1) + static_cast<int32_t>(value) - 1;
          event.millihertz = NoteMillihertz(value, octave);
          event.sound_ticks = SoundTicks(length, state.style);
          event.sound_us =
              segment.MicrosecondsAt(tick + event.sound_ticks) - event.start_us;
        }
        event.length_ticks = length;
        tick += length;
        event.length_us = segment.MicrosecondsAt(tick) - event.start_us;
        Add(event);
        break;
      }
      case InstrScale:
        // Only the octave's low two bits travel in the stream.
        octave = static_cast<uint8_t>(4 + (in.value & 3));
        break;
      case InstrStyle:
        state.style = StyleOf(in.value);
        event.kind = kEventStyle;
        event.style = state.style;
        Add(event);
        break;
      case InstrTempo:
        state.tempo = kTempoTable[in.value >> 3];
        state.quarter_us = QuarterMicroseconds(state.tempo);
        segment = {tick, event.start_us, state.quarter_us};
        event.kind = kEventTempo;
        event.tempo = state.tempo;
        event.quarter_us = state.quarter_us;
        Add(event);
        break;
      case InstrVolume:
        state.volume = static_cast<uint8_t>(in.value & 0x0F);
        event.kind = kEventVolume;
        event.volume = state.volume;
        Add(event);
        break;
      default:  // a kind the stream does not carry: nothing to play
        break;
    }
  }
  length_ticks_ = tick;
  length_us_ = segment.MicrosecondsAt(tick);
}

}  // namespace brassfinch
