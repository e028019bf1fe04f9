// midi_tone FILE [CHANNEL]: reads a MIDI file as the converter does and
// prints, as one JSON object, the tone it gives: its name, tempo, the
// octaves it was moved by, the channel taken, each note and rest as the
// performance plays it (MIDI key, 0 for a rest, and length in ticks of
// TonePerformance::kTicksPerQuarter a quarter), the ringtone text written
// from it and the note the reading left, if any.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/JobControl.h"
#include "base/Platform.h"
#include "ringtone/MidiReader.h"
#include "ringtone/TonePerformance.h"
#include "ringtone/ToneTextWriter.h"

namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brassfinch;
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: midi_tone FILE [CHANNEL]\n");
    return 2;
  }
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  std::FILE* file = std::fopen(argv[1], "rb");
  if (!file) {
    std::fprintf(stderr, "midi_tone: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<unsigned char> bytes;
  unsigned char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
    bytes.insert(bytes.end(), block, block + got);
  std::fclose(file);
  MidiReadSettings settings;
  if (argc == 3)
    settings.channel = std::atoi(argv[2]);
  JobControl control;
  auto tone = std::make_unique<Tone>();
  MidiReading reading;
  const int read =
      ReadMidiToneWithReading(bytes.data(), bytes.size(), settings, "fallback",
                              tone.get(), &control, &reading);
  JobControl text_control;
  const std::string text = read ? WriteToneText(*tone, &text_control) : "";
  auto performance = std::make_unique<TonePerformance>();
  performance->Perform(*tone);
  std::string notes;
  int32_t tempo = TonePerformance::kStartTempo;
  for (int32_t i = 0; i < performance->event_count(); ++i) {
    const ToneEvent& event = performance->events()[i];
    if (event.kind == kEventTempo && notes.empty())
      tempo = event.tempo;
    if (event.kind != kEventNote && event.kind != kEventPause)
      continue;
    if (!notes.empty())
      notes += ", ";
    notes += "[" +
             std::to_string(event.kind == kEventNote ? event.midi_note : 0) +
             ", " + std::to_string(event.length_ticks) + "]";
  }
  std::printf(
      "{\"read\": %d, \"name\": %s, \"tempo\": %d, \"shift\": %d, "
      "\"channel\": %d, \"reason\": %s, \"note\": %s, \"text\": %s, "
      "\"notes\": [%s]}\n",
      read, Quoted(tone->name()).c_str(), tempo, reading.octave_shift,
      reading.channel, Quoted(control.reason() ? control.reason() : "").c_str(),
      Quoted(control.note() ? control.note() : "").c_str(),
      Quoted(text).c_str(), notes.c_str());
  return 0;
}
