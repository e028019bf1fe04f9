#ifndef BRASSFINCH_RINGTONE_TONE_TEXT_WRITER_H_
#define BRASSFINCH_RINGTONE_TONE_TEXT_WRITER_H_

#include <string>

#include "ringtone/Tone.h"

namespace brassfinch {

class JobControl;

// Writes `tone` as ringtone text, "name:settings:notes", which the text
// parser reads back to a tone that encodes to the very same stream whenever
// the notation can say it all: the name's first 10 characters, a tempo as
// the first instruction, notes and rests of every length, scale changes
// just before a note, style and volume changes. The settings are the
// shortest that hold the tune: a default duration and octave chosen to
// leave out the most digits, and none that the parser assumes anyway.
//
// What the notation cannot say is written as near as it goes, and
// `control`, when given, hears a note on it: a tune that plays differently
// (tempo changes after the start, a loop, two-thirds lengths, which become
// the next shorter length dotted, note values without a pitch, which become
// rests), a name cut, or a stream that differs while the tune plays the
// same (a scale change not followed by a note). A text longer than the
// 1,024 bytes a ringtone text file is read to is noted too. Without a
// `control` the text is not judged, which saves reading it back.
std::string WriteToneText(const Tone& tone, JobControl* control);

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_TONE_TEXT_WRITER_H_
