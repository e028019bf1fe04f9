// A performance as a Standard MIDI File of format 0.

#include "ringtone/ToneMidi.h"

#include <algorithm>

#include "base/ByteWriter.h"
#include "base/FileIo.h"

namespace brassfinch {
namespace {

constexpr unsigned kNoteOn = 0x90;   // channel 1
constexpr unsigned kNoteOff = 0x80;  // channel 1
constexpr unsigned kProgramChange = 0xC0;
constexpr unsigned kReleaseVelocity = 0x40;
constexpr unsigned kMeta = 0xFF;
constexpr unsigned kMetaTrackName = 0x03;
constexpr unsigned kMetaTempo = 0x51;
constexpr unsigned kMetaEndOfTrack = 0x2F;

// The bytes of the header chunk and of the track chunk's header before its
// length.
// clang-format off
constexpr unsigned char kHeaderChunk[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6,  // chunk type and length
    0, 0,                            // format 0: one track
    0, 1,                            // one track
    TonePerformance::kTicksPerQuarter >> 8,
    TonePerformance::kTicksPerQuarter & 0xFF};
// clang-format on
static_assert(TonePerformance::kTicksPerQuarter < 0x8000,
              "the division is 15 bits of ticks per quarter note");
constexpr unsigned char kTrackChunk[] = {'M', 'T', 'r', 'k'};

// Velocity 1 to 127 for volume 1 to 15.
unsigned VelocityOf(unsigned volume) {
  return (volume * 127 + 7) / 15;
}

// Writes events with the time between them as a variable-length quantity.
class TrackWriter {
 public:
  explicit TrackWriter(ByteWriter& out) : out_(out) {}

  void At(int64_t tick) {
    // Events come in time order; the track never runs back.
    const uint64_t delta =
        tick > tick_ ? static_cast<uint64_t>(tick - tick_) : 0;
    tick_ = tick > tick_ ? tick : tick_;
    // Seven bits a byte, most significant first, every byte but the last
    // with its top bit set. A tone's longest time fits in four.
    unsigned char bytes[10];
    unsigned count = 0;
    uint64_t rest = delta;
    do {
      bytes[count++] = static_cast<unsigned char>(rest & 0x7F);
      rest >>= 7;
    } while (rest && count < sizeof(bytes));
    while (count > 1)
      out_.WriteByte(bytes[--count] | 0x80u);
    out_.WriteByte(bytes[0]);
  }
  void Tempo(int64_t tick, int32_t quarter_us) {
    At(tick);
    out_.WriteByte(kMeta);
    out_.WriteByte(kMetaTempo);
    out_.WriteByte(3);
    out_.WriteBigEndian24(static_cast<uint32_t>(quarter_us) & 0xFFFFFFu);
  }
  void Channel(int64_t tick, unsigned status, unsigned a, unsigned b) {
    At(tick);
    out_.WriteByte(status);
    out_.WriteByte(a);
    out_.WriteByte(b);
  }

 private:
  ByteWriter& out_;
  int64_t tick_ = 0;
};

// Whether the performance sets its tempo at its very start; if not, the
// file states the tempo a tone starts at.
bool SetsTempoAtStart(const TonePerformance& performance) {
  for (int32_t i = 0; i < performance.event_count(); ++i) {
    const ToneEvent& event = performance.events()[i];
    if (event.start_tick > 0)
      break;
    if (event.kind == kEventTempo)
      return true;
  }
  return false;
}

}  // namespace

size_t BuildMidiFile(const TonePerformance& performance,
                     unsigned char* out,
                     size_t capacity) {
  ByteWriter file(out, capacity);
  file.WriteBytes(kHeaderChunk, sizeof(kHeaderChunk));
  file.WriteBytes(kTrackChunk, sizeof(kTrackChunk));
  const size_t length_at = file.size();
  file.WriteBigEndian32(0);
  const size_t track_start = file.size();

  TrackWriter track(file);
  const char* name = performance.name();
  const size_t name_length = static_cast<size_t>(
      std::find(name, name + Tone::kMaxNameLength, '\0') - name);
  track.At(0);
  file.WriteByte(kMeta);
  file.WriteByte(kMetaTrackName);
  file.WriteByte(static_cast<unsigned>(name_length));
  file.WriteBytes(name, name_length);
  if (!SetsTempoAtStart(performance))
    track.Tempo(
        0, TonePerformance::QuarterMicroseconds(TonePerformance::kStartTempo));
  track.At(0);
  file.WriteByte(kProgramChange);
  file.WriteByte(kMidiSquareLeadProgram);

  for (int32_t i = 0; i < performance.event_count(); ++i) {
    const ToneEvent& event = performance.events()[i];
    if (event.kind == kEventTempo) {
      track.Tempo(event.start_tick, event.quarter_us);
    } else if (event.kind == kEventNote && event.volume > 0 &&
               event.sound_ticks > 0) {
      const unsigned key = static_cast<unsigned>(event.midi_note);
      track.Channel(event.start_tick, kNoteOn, key, VelocityOf(event.volume));
      track.Channel(event.start_tick + event.sound_ticks, kNoteOff, key,
                    kReleaseVelocity);
    }
  }
  track.At(performance.length_ticks());
  file.WriteByte(kMeta);
  file.WriteByte(kMetaEndOfTrack);
  file.WriteByte(0);

  file.PatchBigEndian32(length_at,
                        static_cast<uint32_t>(file.size() - track_start));
  return file.ok() ? file.size() : 0;
}

int WriteMidiFile(Platform& platform,
                  const char* path,
                  const TonePerformance& performance) {
  unsigned char bytes[kMaxMidiBytes];
  const size_t size = BuildMidiFile(performance, bytes, sizeof(bytes));
  if (size == 0)
    return 0;
  return WriteFileSafely(platform, path, bytes, size);
}

}  // namespace brassfinch
