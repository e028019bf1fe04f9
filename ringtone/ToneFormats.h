#ifndef BRASSFINCH_RINGTONE_TONE_FORMATS_H_
#define BRASSFINCH_RINGTONE_TONE_FORMATS_H_

#include <vector>

namespace brassfinch {

class JobControl;
struct ToneDetails;

// Every format a tune can be written as: the ringtone stream, ringtone
// text, a Standard MIDI File and the square-wave sound.
enum class ToneFormat { kDat, kTxt, kMid, kWav };

// Builds the file of `format` from the tune as it was written, the stream
// kept in `written`, so that every format says what the ".dat" file holds.
// 0 when no memory for it can be had. `control`, when given, hears what
// ringtone text could not say.
int BuildToneFile(const ToneDetails& written,
                  ToneFormat format,
                  std::vector<unsigned char>* out,
                  JobControl* control);

}  // namespace brassfinch

#endif  // BRASSFINCH_RINGTONE_TONE_FORMATS_H_
