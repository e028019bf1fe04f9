// Standard MIDI Files read as a tone: one channel's melody, at the nearest
// tempo and lengths the ringtone stream holds.

#include "ringtone/MidiReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "base/FileIo.h"
#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "base/PathNames.h"
#include "ringtone/TonePerformance.h"

namespace brassfinch {
namespace {

constexpr int kDrumChannel = 10;
// 120 beats a minute: the tempo of a file that states none.
constexpr double kPlainQuarterUs = 500000.0;
// The handset's four octaves, as MIDI keys: C of octave 4 to B of octave 7.
constexpr int kLowestKey = 60;
constexpr int kHighestKey = 107;
constexpr int kLowestOctave = 4;

// A note turned on or off on the melody's channel.
struct NoteEvent {
  uint64_t tick;
  uint32_t order;  // place in the file, to keep equal ticks in order
  uint8_t key;
  bool on;
};

// A tempo from a tick on, in microseconds a quarter note.
struct TempoChange {
  uint64_t tick;
  uint32_t order;
  uint32_t quarter_us;
};

// What a walk over the tracks collects.
struct MidiContents {
  std::array<uint32_t, 16> note_ons = {};
  std::vector<TempoChange> tempos;
  std::string name;
  uint64_t last_tick = 0;
  // The melody channel's notes, on the second walk.
  int channel = -1;  // 0 to 15
  std::vector<NoteEvent> notes;
};

// A variable-length quantity: seven bits a byte, most significant first,
// at most four bytes.
int ReadQuantity(ByteReader* reader, uint32_t* value) {
  uint32_t result = 0;
  for (int i = 0; i < 4; ++i) {
    unsigned char byte;
    if (!reader->ReadByte(&byte))
      return 0;
    result = result << 7 | (byte & 0x7F);
    if (!(byte & 0x80)) {
      *value = result;
      return 1;
    }
  }
  return 0;
}

int ReadBigEndian32(ByteReader* reader, uint32_t* value) {
  uint32_t high, low;
  if (!reader->ReadBigEndian16(&high) || !reader->ReadBigEndian16(&low))
    return 0;
  *value = high << 16 | low;
  return 1;
}

// Walks one track's events. A track that breaks off or holds what no track
// may hold ends there: what came before it counts.
void WalkTrack(ByteReader track, MidiContents* contents, uint32_t* order) {
  uint64_t tick = 0;
  unsigned char running = 0;
  bool named = false;
  while (track.Remaining() > 0) {
    uint32_t delta;
    if (!ReadQuantity(&track, &delta))
      return;
    tick += delta;
    contents->last_tick = std::max(contents->last_tick, tick);
    unsigned char status;
    if (!track.ReadByte(&status))
      return;
    unsigned char first_data = 0;
    bool have_first = false;
    if (!(status & 0x80)) {
      // Running status: the byte is the first data byte of an event of the
      // status before it.
      if (!running)
        return;
      first_data = status;
      have_first = true;
      status = running;
    }
    if (status == 0xFF) {
      running = 0;
      unsigned char type;
      uint32_t length;
      const unsigned char* data;
      if (!track.ReadByte(&type) || !ReadQuantity(&track, &length) ||
          !track.ReadSpan(length, &data))
        return;
      if (type == 0x2F)
        return;
      if (type == 0x03 && !named && contents->name.empty() && length > 0) {
        named = true;
        contents->name.assign(reinterpret_cast<const char*>(data), length);
      }
      if (type == 0x51 && length >= 3) {
        const uint32_t quarter_us =
            static_cast<uint32_t>(data[0] << 16 | data[1] << 8 | data[2]);
        if (quarter_us > 0)
          contents->tempos.push_back({tick, (*order)++, quarter_us});
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      running = 0;
      uint32_t length;
      if (!ReadQuantity(&track, &length) || !track.Skip(length))
        return;
      continue;
    }
    if (status > 0xF0)
      return;
    running = status;
    const unsigned kind = status & 0xF0;
    const int channel = status & 0x0F;
    const unsigned count = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    unsigned char data[2] = {first_data, 0};
    for (unsigned i = have_first ? 1 : 0; i < count; ++i) {
      if (!track.ReadByte(&data[i]))
        return;
    }
    const uint8_t key = data[0] & 0x7F;
    const bool on = kind == 0x90 && (data[1] & 0x7F) != 0;
    const bool off = kind == 0x80 || (kind == 0x90 && !on);
    if (on)
      ++contents->note_ons[channel];
    if ((on || off) && channel == contents->channel)
      contents->notes.push_back({tick, (*order)++, key, on});
  }
}

// Walks every track chunk of the file; other chunks are passed over. A
// chunk longer than the file is read as far as it goes.
void WalkTracks(ByteReader chunks, MidiContents* contents) {
  uint32_t order = 0;
  while (chunks.Remaining() >= 8) {
    const unsigned char* id = nullptr;
    uint32_t length = 0;
    if (!chunks.ReadSpan(4, &id) || !ReadBigEndian32(&chunks, &length))
      return;
    const size_t take = std::min<size_t>(length, chunks.Remaining());
    ByteReader chunk(nullptr, 0);
    chunks.Sub(take, &chunk);
    if (std::memcmp(id, "MTrk", 4) == 0)
      WalkTrack(chunk, contents, &order);
  }
}

// Microseconds from the start at every tick, through the tempo changes.
class TempoMap {
 public:
  TempoMap(std::vector<TempoChange> tempos, uint32_t division)
      : tempos_(std::move(tempos)) {
    std::stable_sort(tempos_.begin(), tempos_.end(),
                     [](const TempoChange& a, const TempoChange& b) {
                       return a.tick < b.tick;
                     });
    if (division & 0x8000) {
      // Frames a second and ticks a frame: time without tempo.
      const int frames = -static_cast<int8_t>(division >> 8);
      const int ticks = static_cast<int>(division & 0xFF);
      if (frames > 0 && ticks > 0)
        smpte_tick_us_ = 1e6 / (frames * ticks);
      else
        smpte_tick_us_ = 1e6 / (25 * 40);
    } else {
      ticks_per_quarter_ = std::max<uint32_t>(division, 1);
    }
    double us = 0;
    uint64_t tick = 0;
    double quarter_us = kPlainQuarterUs;
    for (const TempoChange& change : tempos_) {
      us += Span(change.tick - tick, quarter_us);
      tick = change.tick;
      quarter_us = change.quarter_us;
      starts_us_.push_back(us);
    }
  }

  double MicrosecondsAt(uint64_t tick) const {
    if (smpte_tick_us_ > 0)
      return static_cast<double>(tick) * smpte_tick_us_;
    // The last change at or before the tick.
    auto after = std::upper_bound(
        tempos_.begin(), tempos_.end(), tick,
        [](uint64_t t, const TempoChange& change) { return t < change.tick; });
    if (after == tempos_.begin())
      return Span(tick, kPlainQuarterUs);
    const size_t i = static_cast<size_t>(after - tempos_.begin()) - 1;
    return starts_us_[i] + Span(tick - tempos_[i].tick, tempos_[i].quarter_us);
  }

  // The tempo the tune starts with: the first one the file gives.
  double FirstQuarterUs() const {
    return tempos_.empty() ? kPlainQuarterUs : tempos_[0].quarter_us;
  }

 private:
  double Span(uint64_t ticks, double quarter_us) const {
    return static_cast<double>(ticks) * quarter_us / ticks_per_quarter_;
  }

  std::vector<TempoChange> tempos_;
  std::vector<double> starts_us_;
  uint32_t ticks_per_quarter_ = 480;
  double smpte_tick_us_ = 0;
};

// A stretch of the melody: a key from `start` on, or a rest (key -1).
struct Piece {
  uint64_t start;
  int key;
};

// The highest note sounding at each moment: a new piece wherever the top
// note changes or is struck again. The last piece ends where the melody
// falls silent, or at `last_tick`, the end of the file, for a note never
// turned off.
std::vector<Piece> Skyline(std::vector<NoteEvent> notes,
                           uint64_t last_tick,
                           uint64_t* end) {
  std::stable_sort(notes.begin(), notes.end(),
                   [](const NoteEvent& a, const NoteEvent& b) {
                     if (a.tick != b.tick)
                       return a.tick < b.tick;
                     // A note ends before one starts at the same moment.
                     return !a.on && b.on;
                   });
  std::array<uint32_t, 128> sounding = {};
  std::array<uint64_t, 128> struck = {};
  uint64_t active[2] = {0, 0};
  std::vector<Piece> pieces;
  int top = -1;
  uint64_t top_struck = 0;
  for (size_t i = 0; i < notes.size();) {
    const uint64_t tick = notes[i].tick;
    for (; i < notes.size() && notes[i].tick == tick; ++i) {
      const NoteEvent& event = notes[i];
      if (event.on) {
        ++sounding[event.key];
        struck[event.key] = tick;
        active[event.key / 64] |= uint64_t{1} << (event.key % 64);
      } else if (sounding[event.key] > 0 && --sounding[event.key] == 0) {
        active[event.key / 64] &= ~(uint64_t{1} << (event.key % 64));
      }
    }
    int now = -1;
    if (active[1])
      now = 127 - std::countl_zero(active[1]);
    else if (active[0])
      now = 63 - std::countl_zero(active[0]);
    const uint64_t now_struck = now >= 0 ? struck[now] : 0;
    if (now != top || (now >= 0 && now_struck != top_struck)) {
      // Silence before the first note is no part of the tune.
      if (!(pieces.empty() && now < 0))
        pieces.push_back({tick, now});
      top = now;
      top_struck = now_struck;
    }
  }
  *end = pieces.empty() ? 0 : std::max(last_tick, pieces.back().start);
  if (!pieces.empty() && pieces.back().key < 0) {
    *end = pieces.back().start;
    pieces.pop_back();
  }
  return pieces;
}

// Every length the stream holds, from a whole to a thirty-second, in
// performance ticks.
struct Length {
  int64_t ticks;
  uint8_t code;
  uint8_t specifier;
};

std::vector<Length> StreamLengths() {
  std::vector<Length> lengths;
  for (uint8_t code = 0; code <= 5; ++code) {
    for (uint8_t specifier = 0; specifier <= 3; ++specifier)
      lengths.push_back(
          {TonePerformance::NoteTicks(code, specifier), code, specifier});
  }
  std::sort(lengths.begin(), lengths.end(),
            [](const Length& a, const Length& b) { return a.ticks < b.ticks; });
  return lengths;
}

const Length& NearestLength(const std::vector<Length>& lengths, double ticks) {
  const Length* best = &lengths.front();
  for (const Length& length : lengths) {
    if (std::abs(length.ticks - ticks) < std::abs(best->ticks - ticks))
      best = &length;
  }
  return *best;
}

// The table tempo nearest a tempo in beats a minute, by ratio.
int NearestTempoIndex(double bpm) {
  int best = 0;
  for (int i = 1; i < 32; ++i) {
    if (std::abs(std::log(kTempoTable[i] / bpm)) <
        std::abs(std::log(kTempoTable[best] / bpm)))
      best = i;
  }
  return best;
}

// The whole octaves that bring most of the keys into the handset's range;
// the smallest such move wins a tie.
int OctaveShift(const std::vector<Piece>& pieces) {
  std::array<uint32_t, 128> keys = {};
  for (const Piece& piece : pieces) {
    if (piece.key >= 0)
      ++keys[piece.key];
  }
  int best = 0;
  uint64_t best_inside = 0;
  for (int shift : {0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6}) {
    uint64_t inside = 0;
    for (int key = 0; key < 128; ++key) {
      const int moved = key + 12 * shift;
      if (moved >= kLowestKey && moved <= kHighestKey)
        inside += keys[key];
    }
    if (inside > best_inside) {
      best = shift;
      best_inside = inside;
    }
  }
  return best;
}

int FoldIntoRange(int key) {
  while (key < kLowestKey)
    key += 12;
  while (key > kHighestKey)
    key -= 12;
  return key;
}

// The name as a tone keeps it: printable characters only.
std::string CleanName(std::string_view name) {
  std::string clean;
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
      clean += c;
    if (clean.size() == Tone::kMaxNameLength)
      break;
  }
  return clean;
}

}  // namespace

int ReadMidiToneWithReading(const unsigned char* data,
                            size_t size,
                            const MidiReadSettings& settings,
                            std::string_view fallback_name,
                            Tone* tone,
                            JobControl* control,
                            MidiReading* reading) {
  ByteReader reader(data, size);
  const unsigned char* id;
  uint32_t header_length, format, track_count, division;
  if (size == 0)
    return FailWith(control, kReasonEmpty);
  if (!reader.ReadSpan(4, &id) || std::memcmp(id, "MThd", 4) != 0 ||
      !ReadBigEndian32(&reader, &header_length) || header_length < 6 ||
      !reader.ReadBigEndian16(&format) ||
      !reader.ReadBigEndian16(&track_count) ||
      !reader.ReadBigEndian16(&division) ||
      !reader.Skip(std::min<size_t>(header_length - 6, reader.Remaining())))
    return FailWith(control, kReasonNotMidi);

  // The first walk counts each channel's notes; the second takes the
  // melody channel's.
  MidiContents contents;
  WalkTracks(reader, &contents);
  int channel = settings.channel - 1;
  if (channel < 0) {
    for (int c = 0; c < 16; ++c) {
      if (c == kDrumChannel - 1)
        continue;
      if (contents.note_ons[c] > 0 &&
          (channel < 0 || contents.note_ons[c] > contents.note_ons[channel]))
        channel = c;
    }
  }
  if (channel < 0 || channel > 15 || contents.note_ons[channel] == 0)
    return FailWith(control, kReasonNoMidiNotes);
  contents.channel = channel;
  contents.tempos.clear();
  contents.name.clear();
  WalkTracks(reader, &contents);

  uint64_t end_tick = 0;
  std::vector<Piece> pieces =
      Skyline(std::move(contents.notes), contents.last_tick, &end_tick);
  if (pieces.empty())
    return FailWith(control, kReasonNoMidiNotes);
  const TempoMap tempo_map(std::move(contents.tempos), division);
  const double quarter_us = tempo_map.FirstQuarterUs();
  const int tempo_index = NearestTempoIndex(60e6 / quarter_us);
  const int shift = OctaveShift(pieces);

  // Reset the tone to what a fresh one holds.
  *tone = Tone();
  const std::string name = CleanName(contents.name);
  tone->set_name(name.empty() ? CleanName(fallback_name) : name);
  if (kTempoTable[tempo_index] != 63)
    tone->AddInstruction(InstrTempo, static_cast<uint8_t>(tempo_index << 3));

  const std::vector<Length> lengths = StreamLengths();
  const double shortest = static_cast<double>(lengths.front().ticks);
  const double longest = static_cast<double>(lengths.back().ticks);
  const double start_us = tempo_map.MicrosecondsAt(pieces.front().start);
  auto ticks_at = [&](uint64_t tick) {
    return (tempo_map.MicrosecondsAt(tick) - start_us) / quarter_us *
           TonePerformance::kTicksPerQuarter;
  };
  uint8_t octave = TonePerformance::kStartOctave;
  double position = 0;
  bool cut = false;
  int32_t notes = 0;
  for (size_t i = 0; i < pieces.size() && !cut; ++i) {
    const uint64_t piece_end =
        i + 1 < pieces.size() ? pieces[i + 1].start : end_tick;
    double remaining = ticks_at(piece_end) - position;
    uint8_t value = 0;  // a rest
    if (pieces[i].key >= 0) {
      const int key = FoldIntoRange(pieces[i].key + 12 * shift);
      const uint8_t key_octave =
          static_cast<uint8_t>(kLowestOctave + (key - kLowestKey) / 12);
      value = static_cast<uint8_t>((key - kLowestKey) % 12 + 1);
      if (remaining >= shortest / 2 && key_octave != octave) {
        if (tone->instruction_count() + 2 > Tone::kMaxInstructions) {
          cut = true;
          break;
        }
        tone->AddInstruction(InstrScale, key_octave);
        octave = key_octave;
      }
    }
    // Pieces shorter than half the shortest length give their time to the
    // next; longer than the longest are held as several notes.
    while (remaining >= shortest / 2) {
      const Length& length = remaining > longest
                                 ? lengths.back()
                                 : NearestLength(lengths, remaining);
      if (!tone->AddNote(static_cast<uint8_t>(value << 4),
                         static_cast<uint8_t>(1u << length.code),
                         static_cast<uint8_t>(length.specifier << 6))) {
        cut = true;
        break;
      }
      ++notes;
      position += static_cast<double>(length.ticks);
      remaining -= static_cast<double>(length.ticks);
    }
  }
  if (cut)
    NoteTo(control, kNoteMidiCut);
  if (reading) {
    reading->octave_shift = shift;
    reading->channel = channel + 1;
  }
  // Notes too short to hold any length leave nothing to play.
  if (notes == 0) {
    *tone = Tone();
    return FailWith(control, kReasonNoMidiNotes);
  }
  return 1;
}

int ReadMidiTone(const unsigned char* data,
                 size_t size,
                 const MidiReadSettings& settings,
                 std::string_view fallback_name,
                 Tone* tone,
                 JobControl* control) {
  return ReadMidiToneWithReading(data, size, settings, fallback_name, tone,
                                 control, nullptr);
}

int LoadMidiFile(Platform& platform,
                 const char* path,
                 const MidiReadSettings& settings,
                 Tone* tone,
                 JobControl* control) {
  std::unique_ptr<InputFile> file = platform.OpenForReading(path);
  if (!file)
    return FailWith(control, kReasonNotOpened);
  if (file->Size() > kMaxMidiFileBytes)
    return FailWith(control, TooLargeToRead<kMaxMidiFileBytes>());
  std::vector<unsigned char> bytes;
  bytes.resize(static_cast<size_t>(file->Size()));
  bytes.resize(file->Read(bytes.data(), bytes.size()));
  std::string stem = FileNameOf(platform.Paths(), path);
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos && dot > 0)
    stem.resize(dot);
  return ReadMidiTone(bytes.data(), bytes.size(), settings, stem, tone,
                      control);
}

}  // namespace brassfinch
