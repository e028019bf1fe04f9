// Ringtone text from a tone: the notation the parser reads, written so that
// it reads back to the same stream.

#include "ringtone/ToneTextWriter.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "ringtone/TonePerformance.h"

namespace brassfinch {
namespace {

// The tempo the parser starts from; a first tempo change to the same table
// entry is written as this, which the parser appends all the same.
constexpr int32_t kPlainTempo = 63;
constexpr int32_t kBelowPlainTempo = 62;
constexpr uint8_t kPlainDuration = 4;
constexpr uint8_t kPlainOctave = 6;
// The octave the parser starts the note list in.
constexpr uint32_t kFirstOctave = 5;
// The duration code a length divisor gives, and the divisor written for a
// code: its power of two.
constexpr uint8_t kMaxDurationCode = 7;

constexpr const char* kLetters[14] = {"p",  "c", "c#", "d", "d#", "e", "f",
                                      "f#", "g", "g#", "a", "a#", "b", "b#"};

// One note of the note list as it will be written.
struct NoteToken {
  uint8_t letter = 0;  // index into kLetters
  uint8_t code = 0;    // duration code
  uint8_t specifier = 0;
  uint32_t octave = 0;
};

// An entry of the note list: a note, or a style or volume change.
struct Entry {
  enum Kind { kNote, kStyle, kVolume } kind = kNote;
  NoteToken note;
  uint8_t value = 0;
};

unsigned DigitCount(unsigned value) {
  unsigned count = 1;
  while (value >= 10) {
    value /= 10;
    ++count;
  }
  return count;
}

// The octave to write for a note that follows a scale change to `scale`
// while the parser's current octave is `current`: one the stream sends the
// same way (the same low two bits) that differs from the current one, so
// that the parser appends the change. The plain octaves 4 to 7 come first.
uint32_t OctaveAfterScale(uint8_t scale, uint32_t current) {
  const uint32_t bits = scale & 3u;
  for (uint32_t candidate : {4 + bits, bits, 8 + bits}) {
    if (candidate != current)
      return candidate;
  }
  return 4 + bits;  // not reached: the first two differ from each other
}

// The choice of a default that leaves out the most characters: the value
// whose digits most notes share, weighed against the setting's own length;
// the parser's own default costs nothing.
template <size_t N>
unsigned ChooseDefault(const std::array<unsigned, N>& counts,
                       unsigned plain,
                       unsigned (*digits)(unsigned),
                       unsigned (*setting_length)(unsigned)) {
  unsigned best = plain;
  long best_saving = static_cast<long>(counts[plain]) * digits(plain);
  for (unsigned value = 0; value < N; ++value) {
    const long saving = static_cast<long>(counts[value]) * digits(value) -
                        static_cast<long>(setting_length(value));
    if (saving > best_saving) {
      best = value;
      best_saving = saving;
    }
  }
  return best;
}

unsigned DivisorDigits(unsigned code) {
  return DigitCount(1u << code);
}
unsigned DurationSettingLength(unsigned code) {
  return 3 + DigitCount(1u << code);  // "d=8,"
}
unsigned OctaveDigits(unsigned octave) {
  return DigitCount(octave);
}
unsigned OctaveSettingLength(unsigned octave) {
  return 3 + DigitCount(octave);  // "o=5,"
}

// The notes and rests of a performance, each with the tempo, style and
// volume in force: what is heard. Changes that change nothing are not.
std::vector<ToneEvent> Heard(const TonePerformance& performance) {
  std::vector<ToneEvent> heard;
  for (int32_t i = 0; i < performance.event_count(); ++i) {
    const ToneEvent& event = performance.events()[i];
    if (event.kind == kEventNote || event.kind == kEventPause)
      heard.push_back(event);
  }
  return heard;
}

// 1 when two tones play the same, their names apart.
bool PlaySame(const Tone& a, const Tone& b) {
  if (a.loop_value() != b.loop_value())
    return false;
  auto played_a = std::make_unique<TonePerformance>();
  auto played_b = std::make_unique<TonePerformance>();
  played_a->Perform(a);
  played_b->Perform(b);
  const std::vector<ToneEvent> x = Heard(*played_a);
  const std::vector<ToneEvent> y = Heard(*played_b);
  if (x.size() != y.size())
    return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i].kind != y[i].kind || x[i].style != y[i].style ||
        x[i].volume != y[i].volume || x[i].midi_note != y[i].midi_note ||
        x[i].tempo != y[i].tempo || x[i].start_tick != y[i].start_tick ||
        x[i].length_ticks != y[i].length_ticks ||
        x[i].sound_ticks != y[i].sound_ticks)
      return false;
  }
  return true;
}

// The note that says what the text lost, or null when it reads back to the
// same stream.
const char* JudgeText(const Tone& tone, const std::string& text) {
  auto back = std::make_unique<Tone>();
  back->ParseToneText(text);
  unsigned char written[Tone::kMaxStreamBytes];
  unsigned char read[Tone::kMaxStreamBytes];
  const int32_t written_size = tone.EncodeTone(written, sizeof(written));
  const int32_t read_size = back->EncodeTone(read, sizeof(read));
  const char* note = nullptr;
  if (written_size != read_size ||
      std::memcmp(written, read, static_cast<size_t>(written_size)) != 0) {
    if (!PlaySame(tone, *back))
      note = kNoteTextInexact;
    else if (std::strcmp(tone.name(), back->name()) != 0)
      note = kNoteTextNameCut;
    else
      note = kNoteTextReordered;
  }
  if (!note && text.size() > Tone::kMaxSourceBytes)
    note = kNoteTextLong;
  return note;
}

}  // namespace

std::string WriteToneText(const Tone& tone, JobControl* control) {
  const ToneInstruction* instructions = tone.instructions();
  const int32_t count = tone.instruction_count();
  int32_t first = 0;

  // A tempo is a setting, so only one that comes first can be said.
  std::optional<int32_t> tempo;
  if (count > 0 && instructions[0].kind == InstrTempo) {
    const unsigned index = instructions[0].value >> 3;
    tempo = kTempoTable[index] == kPlainTempo ? kBelowPlainTempo
                                              : kTempoTable[index];
    first = 1;
  }

  // The note list, each note with the octave the parser must see: the
  // current octave for a note without a scale change before it, another
  // that the stream sends the same way for one with.
  std::vector<Entry> entries;
  uint32_t current = kFirstOctave;
  // The octave a handset plays in, by the two bits the stream sends.
  uint8_t playing = kFirstOctave & 3;
  std::optional<uint8_t> scale;
  for (int32_t i = first; i < count; ++i) {
    const ToneInstruction& instruction = instructions[i];
    switch (instruction.kind) {
      case InstrScale:
        scale = instruction.value;
        playing = instruction.value & 3;
        break;
      case InstrNote: {
        Entry entry;
        const unsigned value = instruction.value >> 4;
        // Values without a pitch keep their time as rests.
        entry.note.letter = static_cast<uint8_t>(value <= 13 ? value : 0);
        entry.note.code = instruction.duration >> 5;
        entry.note.specifier = instruction.specifier >> 6;
        if (entry.note.specifier == 3) {
          // Two-thirds cannot be written: the next shorter length dotted
          // (three quarters) is the nearest that can.
          entry.note.specifier = entry.note.code < kMaxDurationCode ? 1 : 0;
          entry.note.code = static_cast<uint8_t>(
              entry.note.code + (entry.note.code < kMaxDurationCode));
        }
        if (scale || (current & 3) != playing)
          current = OctaveAfterScale(scale.value_or(playing), current);
        entry.note.octave = current;
        scale.reset();
        entries.push_back(entry);
        break;
      }
      case InstrStyle:
      case InstrVolume: {
        Entry entry;
        entry.kind =
            instruction.kind == InstrStyle ? Entry::kStyle : Entry::kVolume;
        entry.value = instruction.value;
        entries.push_back(entry);
        break;
      }
      default:
        // A tempo change after the start cannot be said.
        break;
    }
  }

  std::array<unsigned, kMaxDurationCode + 1> codes = {};
  std::array<unsigned, 12> octaves = {};
  for (const Entry& entry : entries) {
    if (entry.kind != Entry::kNote)
      continue;
    ++codes[entry.note.code];
    if (entry.note.octave < octaves.size())
      ++octaves[entry.note.octave];
  }
  const unsigned default_code =
      ChooseDefault(codes, std::countr_zero(kPlainDuration), DivisorDigits,
                    DurationSettingLength);
  const unsigned default_octave =
      ChooseDefault(octaves, kPlainOctave, OctaveDigits, OctaveSettingLength);

  // The name: at most the 10 characters the parser keeps, never a ":",
  // and never a first byte that would make the file read as a raw stream.
  std::string text;
  const char* name = tone.name();
  for (size_t i = 0; name[i] && i < Tone::kMaxTextNameLength; ++i) {
    char c = name[i];
    if (c == ':' || (i == 0 && static_cast<unsigned char>(c) <= 10))
      c = ' ';
    text += c;
  }
  text += ':';
  std::string settings;
  auto add_setting = [&settings](const char* key, int32_t value) {
    if (!settings.empty())
      settings += ',';
    settings += key;
    settings += std::to_string(value);
  };
  if (default_code != std::countr_zero(kPlainDuration))
    add_setting("d=", 1 << default_code);
  if (default_octave != kPlainOctave)
    add_setting("o=", static_cast<int32_t>(default_octave));
  if (tempo)
    add_setting("b=", *tempo);
  text += settings;
  text += ':';

  bool first_entry = true;
  for (const Entry& entry : entries) {
    if (!first_entry)
      text += ',';
    first_entry = false;
    switch (entry.kind) {
      case Entry::kStyle: {
        static constexpr const char* kStyles[4] = {"s=n", "s=c", "s=s", "s=n"};
        text += kStyles[entry.value >> 6];
        break;
      }
      case Entry::kVolume:
        text += "v=" + std::to_string(entry.value & 15);
        break;
      case Entry::kNote: {
        const NoteToken& note = entry.note;
        if (note.code != default_code)
          text += std::to_string(1u << note.code);
        text += kLetters[note.letter];
        if (note.octave != default_octave)
          text += std::to_string(note.octave);
        static constexpr const char* kMarks[3] = {"", ".", ":"};
        text += kMarks[note.specifier];
        break;
      }
    }
  }

  // Judging the text means reading it back, which only a caller that hears
  // the note needs.
  if (control) {
    if (const char* note = JudgeText(tone, text))
      control->SetNote(note);
  }
  return text;
}

}  // namespace brassfinch
