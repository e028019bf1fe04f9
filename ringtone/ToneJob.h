#ifndef BRASSFINCH_RINGTONE_TONE_JOB_H_
#define BRASSFINCH_RINGTONE_TONE_JOB_H_

#include "base/FileIo.h"
#include "base/JobControl.h"
#include "base/Platform.h"
#include "ringtone/MidiReader.h"
#include "ringtone/ToneFormats.h"

namespace brassfinch {

struct ToneDetails;

// How a ringtone source is read and written.
struct ToneJobSettings {
  // A Standard MIDI File, read with `midi`; otherwise text or a raw stream.
  bool midi_source = false;
  MidiReadSettings midi;
  // What is written: the stream, or ringtone text, MIDI or WAV made from it.
  ToneFormat format = ToneFormat::kDat;
  // A raw song that broke off may replace an existing output with the notes
  // before the fault: the person asked for it.
  int force = 0;
};

// Converts one ringtone source (text, a raw stream or a MIDI file) into the
// file of the settings' format at `output`, made from the ringtone byte
// stream the tone encodes to. A source that gave no note counts as giving
// nothing; a raw song that broke off after some notes, as giving part of
// itself, which replaces an existing output only when forced. `control`
// may be null. `details`, when given, gets the tone written and the stream
// as written.
JobOutcome ConvertToneSource(Platform& platform,
                             const char* path,
                             const char* output,
                             JobControl* control,
                             ToneDetails* details = nullptr,
                             const ToneJobSettings& settings = {});

// Converts one ringtone source into a ".dat" beside it, for callers that
// want no result. Always 1.
int ConvertToneFile(Platform& platform, const char* path);

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_TONE_JOB_H_
