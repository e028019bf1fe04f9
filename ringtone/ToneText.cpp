// Ringtone text: "name:settings:notes", read leniently. Malformed settings
// and tokens are never reported; each is dropped or read by a fixed rule.

#include <algorithm>
#include <cstring>

#include "ringtone/Tone.h"

namespace brassfinch {
namespace {

// Only this much of a note token is looked at.
constexpr size_t kTokenLimit = 19;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

unsigned DigitValue(char c) {
  return static_cast<unsigned>(c - '0');
}

// White space between settings and inside their values.
bool IsSettingSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// What may stand before a note token. A tab may not.
bool IsTokenSeparator(char c) {
  return c == ' ' || c == '\r' || c == '\n' || c == ';' || c == ':';
}

// Text ends at its first 0 byte.
std::string_view UpToTerminator(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

// The character at `i`, or 0 past the end.
char At(std::string_view text, size_t i) {
  return i < text.size() ? text[i] : '\0';
}

// The note value of a note letter, shifted into place; -1 for any other
// character.
int NoteLetterValue(char c) {
  switch (c) {
    case 'P':
    case 'p':
      return 0x00;
    case 'C':
    case 'c':
      return 0x10;
    case 'D':
    case 'd':
      return 0x30;
    case 'E':
    case 'e':
      return 0x50;
    case 'F':
    case 'f':
      return 0x60;
    case 'G':
    case 'g':
      return 0x80;
    case 'A':
    case 'a':
      return 0xA0;
    case 'B':
    case 'b':
    case 'H':
    case 'h':
      return 0xC0;
    default:
      return -1;
  }
}

// A style value is judged by its first character: continuous, staccato or
// (anything else) natural.
uint8_t StyleByte(int32_t value) {
  switch (static_cast<uint8_t>(value)) {
    case 'C':
    case 'c':
      return 0x40;
    case 'S':
    case 's':
      return 0x80;
    default:
      return 0x00;
  }
}

}  // namespace

size_t ParseSetting(std::string_view text, char* key, int32_t* value) {
  text = UpToTerminator(text);
  if (text.empty())
    return 0;
  *key = 0;
  *value = 0;
  size_t n = 0;
  while (IsSettingSpace(At(text, n)) || At(text, n) == ',')
    ++n;
  char c = At(text, n);
  if (c == '\0' || c == ':')
    return n;
  *key = c;
  ++n;
  if (At(text, n) == '=')
    ++n;
  // Digits accumulate, wrapping; white space between them is passed over;
  // any other character is the value and ends the setting.
  uint32_t number = 0;
  for (;;) {
    c = At(text, n);
    if (c == '\0' || c == ',' || c == ':')
      break;
    ++n;
    if (IsSettingSpace(c))
      continue;
    if (IsDigit(c)) {
      number = number * 10 + DigitValue(c);
      continue;
    }
    number = static_cast<uint32_t>(static_cast<signed char>(c));
    break;
  }
  *value = static_cast<int32_t>(number);
  return n;
}

int Tone::ParseToneText(std::string_view text) {
  text = UpToTerminator(text);
  size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    return 0;

  size_t name_length = std::min(colon, kMaxTextNameLength);
  std::memcpy(name_, text.data(), name_length);
  name_[name_length] = 0;
  ResetDefaults();

  // The settings end at the next ":", which then starts the first token.
  size_t pos = colon + 1;
  for (;;) {
    char key = 0;
    int32_t value = 0;
    size_t used = ParseSetting(text.substr(pos), &key, &value);
    if (used == 0)
      break;
    pos += used;
    switch (key) {
      case 'b':
      case 'B':
        tempo_ = value;
        break;
      case 'd':
      case 'D':
        default_duration_ = static_cast<uint8_t>(value);
        break;
      case 'o':
      case 'O':
        default_octave_ = static_cast<uint8_t>(value);
        break;
      default:
        break;
    }
  }

  instruction_count_ = 0;
  // 63 is what a player assumes without a tempo change.
  if (tempo_ != 63)
    AddInstruction(InstrTempo, TempoIndex(tempo_));
  current_octave_ = 5;

  while (pos < text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string_view::npos)
      end = text.size();
    ParseNoteToken(text.substr(pos, end - pos));
    pos = end < text.size() ? end + 1 : end;
  }
  return 1;
}

void Tone::ParseNoteToken(std::string_view token) {
  token = token.substr(0, std::min(token.size(), kTokenLimit));
  size_t i = 0;
  while (IsTokenSeparator(At(token, i)))
    ++i;

  uint8_t divisor = default_duration_;
  if (IsDigit(At(token, i))) {
    unsigned number = 0;
    while (IsDigit(At(token, i)))
      number = (number * 10 + DigitValue(token[i++])) % 256;
    divisor = static_cast<uint8_t>(number);
  }

  char letter = At(token, i);
  if (letter == 'S' || letter == 's' || letter == 'V' || letter == 'v') {
    // A style or volume change is one setting, the letter its key. A
    // duration before it means nothing.
    char key = 0;
    int32_t value = 0;
    ParseSetting(token.substr(i), &key, &value);
    if (letter == 'S' || letter == 's')
      AddInstruction(InstrStyle, StyleByte(value));
    else
      AddInstruction(InstrVolume, static_cast<uint8_t>(value));
    return;
  }
  int note_value = NoteLetterValue(letter);
  if (note_value < 0)
    return;
  ++i;

  uint8_t specifier = 0;
  if (At(token, i) == '#') {
    note_value += 0x10;  // a sharpened B is 13, which the stream can carry
    ++i;
  }
  if (At(token, i) == '.') {
    specifier = 0x40;
    ++i;
  }
  uint32_t octave = default_octave_;
  if (IsDigit(At(token, i))) {
    octave = 0;
    while (IsDigit(At(token, i)))
      octave = octave * 10 + DigitValue(token[i++]);
  }
  if (At(token, i) == '.')
    specifier = At(token, i + 1) == ':' ? 0x80 : 0x40;
  else if (At(token, i) == ':')
    specifier = 0x80;

  if (octave != current_octave_) {
    AddInstruction(InstrScale, static_cast<uint8_t>(octave));
    current_octave_ = static_cast<uint8_t>(octave);
  }
  AddNote(static_cast<uint8_t>(note_value), divisor, specifier);
}

}  // namespace brassfinch
