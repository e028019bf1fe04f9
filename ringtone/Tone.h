#ifndef BRASSFINCH_RINGTONE_TONE_H_
#define BRASSFINCH_RINGTONE_TONE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/Platform.h"

namespace brassfinch {

class BitReader;
class JobControl;

// The kinds of ringtone instruction. Each is the stream's three-bit
// instruction identifier in the top bits of a byte.
enum InstrKind : uint8_t {
  InstrNote = 0x20,    // 001
  InstrScale = 0x40,   // 010
  InstrStyle = 0x60,   // 011
  InstrTempo = 0x80,   // 100
  InstrVolume = 0xA0,  // 101
};

// One instruction, four bytes, already in the terms of the ringtone stream.
//   note:   value = note value << 4, duration = duration code << 5,
//           specifier = duration specifier << 6 (1 dotted, 2 double dotted)
//   scale:  value = octave number, plain (4 to 7; its low 2 bits are sent)
//   style:  value = style << 6 (0 natural, 1 continuous, 2 staccato)
//   tempo:  value = index into kTempoTable << 3
//   volume: value = volume, plain (its low 4 bits are sent)
// Only notes use `duration` and `specifier`.
struct ToneInstruction {
  uint8_t kind;
  uint8_t value;
  uint8_t duration;
  uint8_t specifier;
};
static_assert(sizeof(ToneInstruction) == 4);

// The tempos of the stream in beats per minute; a tempo code is a position
// in this table.
inline constexpr int32_t kTempoTable[32] = {
    25,  28,  31,  35,  40,  45,  50,  56,  63,  70,  80,
    90,  100, 112, 125, 140, 160, 180, 200, 225, 250, 285,
    320, 355, 400, 450, 500, 565, 635, 715, 800, 900};

// The tempo code for a tempo in beats per minute, shifted left by 3: the
// first table entry at or above `bpm`, the last one above 900.
uint8_t TempoIndex(int32_t bpm);

// Reads one "key=value" setting at the start of `text`, which ends at its
// size or at its first 0 byte. Leading white space and commas are skipped;
// "=" is optional; white space between digits is skipped; a character that
// is not a digit becomes the value itself (its code, as a signed byte) and
// ends the setting. Stores the key (0 for none) and the value (0 for none)
// and returns the number of characters consumed, 0 exactly when the text is
// empty (then nothing is stored) or begins with ":". Never consumes a ":".
size_t ParseSetting(std::string_view text, char* key, int32_t* value);

// One ringtone: a name, the defaults of the text notation and up to 512
// instructions.
class Tone {
 public:
  static constexpr int32_t kMaxInstructions = 512;
  // The name field, terminator included; the stream carries at most 15
  // characters.
  static constexpr size_t kNameSize = 20;
  static constexpr size_t kMaxNameLength = 15;
  // The longest name ringtone text gives.
  static constexpr size_t kMaxTextNameLength = 10;
  // A pattern of the stream holds at most this many instructions.
  static constexpr int32_t kPatternInstructions = 80;
  // The longest stream: a 15-character name and 512 notes.
  static constexpr size_t kMaxStreamBytes = 805;
  // How much of a source file counts: bytes, or the characters of a text
  // with a byte-order mark.
  static constexpr size_t kMaxSourceBytes = 1024;
  // The divisor that stands for the tone's default duration in AddNote.
  static constexpr uint8_t kDefaultDurationMark = 0xFF;

  Tone();
  virtual ~Tone() = default;

  // Appends a non-note instruction (byte 1 = `value`). Once the tone holds
  // 512 instructions further appends are ignored and return 0.
  int AddInstruction(uint8_t kind, uint8_t value);
  // Appends a note. `note_value` and `specifier` are already shifted into
  // place; `duration` is a length divisor (4 for a quarter), 0xFF meaning
  // the default duration. Ignored, returning 0, on a full tone.
  int AddNote(uint8_t note_value, uint8_t duration, uint8_t specifier);
  // The duration code of a length divisor, shifted left by 5: the number of
  // trailing zero bits (so 8 gives an eighth, and 12 a quarter); 0 for 0.
  static uint8_t DurationCode(uint8_t divisor);

  // Ringtone text "name:settings:notes". The text ends at its size or at
  // its first 0 byte. Returns 0, changing nothing, when it holds no ":".
  int ParseToneText(std::string_view text);
  // One token of the note list, without its ",". Appends nothing, one
  // instruction, or a scale change and a note.
  void ParseNoteToken(std::string_view token);

  // Writes the tone as a ringtone byte stream into `out` and returns its
  // length; 0, with nothing written, for a tone without instructions or a
  // buffer too small for the stream (kMaxStreamBytes is always enough).
  int32_t EncodeTone(unsigned char* out, size_t capacity) const;

  // Reads a raw ringtone stream. Returns 1 when it was read to its end or a
  // stop command, 0 for a malformed song, which keeps what was read before
  // the fault. Bits past the end of the data read as 0.
  int DecodeRawTone(const unsigned char* data, size_t length);

  // Fills the tone from the first 1,024 bytes of a source file: a raw
  // stream when its first byte is at most 10, ringtone text otherwise.
  // Text that begins with a byte-order mark (UTF-8, UTF-16) counts by
  // characters instead: the first 1,024 after the mark, each reduced to
  // one byte (see DecodeMarkedToneText). Returns 0, leaving the tone alone,
  // when the file cannot be read. `control`, when given, hears in plain
  // words why the source gave no instruction, or what of it was left out.
  int LoadToneFile(Platform& platform,
                   const char* path,
                   JobControl* control = nullptr);

  const char* name() const { return name_; }
  // Keeps at most 15 characters, up to any 0 byte.
  void set_name(std::string_view name);
  int32_t loop_value() const { return loop_value_; }
  void set_loop_value(int32_t loop_value) { loop_value_ = loop_value; }
  uint8_t default_octave() const { return default_octave_; }
  int32_t tempo() const { return tempo_; }
  uint8_t default_duration() const { return default_duration_; }
  void set_default_duration(uint8_t divisor) { default_duration_ = divisor; }
  uint8_t current_octave() const { return current_octave_; }
  int32_t instruction_count() const { return instruction_count_; }
  const ToneInstruction* instructions() const { return instructions_; }
  // The note instructions (rests among them): a tone without one plays
  // nothing, whatever else it sets.
  int32_t note_count() const {
    int32_t notes = 0;
    for (int32_t i = 0; i < instruction_count_; ++i)
      notes += instructions_[i].kind == InstrNote;
    return notes;
  }

 private:
  int Append(uint8_t kind, uint8_t value, uint8_t duration, uint8_t specifier);
  void ResetDefaults();
  // The steps of DecodeRawTone: the song of a sound command, whose name
  // characters take two bytes after a unicode command, and one of its
  // patterns. 0 for a malformed song.
  int DecodeSong(BitReader& reader, bool unicode);
  int DecodePattern(BitReader& reader);

  // The octave of the last scale change while text is parsed.
  uint8_t current_octave_ = 5;
  int32_t loop_value_ = 0;
  uint8_t default_octave_ = 6;
  int32_t tempo_ = 63;
  uint8_t default_duration_ = 4;
  int32_t instruction_count_ = 0;
  char name_[kNameSize] = "New tone";
  ToneInstruction instructions_[kMaxInstructions] = {};
};

// Defined here, to be inlined: the appends run once per note of a source,
// from the parser and the decoder alike.

inline int Tone::Append(uint8_t kind,
                        uint8_t value,
                        uint8_t duration,
                        uint8_t specifier) {
  // A full tone keeps its first instructions; the rest of a long source is
  // still read, only not stored.
  if (instruction_count_ >= kMaxInstructions)
    return 0;
  instructions_[instruction_count_++] = {kind, value, duration, specifier};
  return 1;
}

inline int Tone::AddInstruction(uint8_t kind, uint8_t value) {
  return Append(kind, value, 0, 0);
}

inline int Tone::AddNote(uint8_t note_value,
                         uint8_t duration,
                         uint8_t specifier) {
  uint8_t divisor =
      duration == kDefaultDurationMark ? default_duration_ : duration;
  return Append(InstrNote, note_value, DurationCode(divisor), specifier);
}

inline uint8_t Tone::DurationCode(uint8_t divisor) {
  if (divisor == 0)
    return 0;
  return static_cast<uint8_t>(std::countr_zero(divisor) << 5);
}

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_TONE_H_
