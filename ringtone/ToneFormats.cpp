// A tune written as any of its formats, from the stream as written.

#include "ringtone/ToneFormats.h"

#include <memory>
#include <new>
#include <string>

#include "ringtone/ToneDetails.h"
#include "ringtone/ToneMidi.h"
#include "ringtone/TonePerformance.h"
#include "ringtone/ToneTextWriter.h"
#include "ringtone/ToneWav.h"

namespace brassfinch {

// Turns the kept stream into the bytes of one format, replacing what `out` held. The stream itself
// is copied as it stands and text is written from the tone decoded out of it, while MIDI and WAV
// share one timed performance.
int BuildToneFile(const ToneDetails& written,
                  ToneFormat format,
                  std::vector<unsigned char>* out,
                  JobControl* control) {
  if (format == ToneFormat::kDat) {
    // The array has a fixed size, so the copy stops after `bytes`; what follows is zero filling.
    out->assign(written.stream.begin(), written.stream.begin() + written.bytes);
    return 1;
  }
  if (format == ToneFormat::kTxt) {
    std::unique_ptr<Tone> tone(new (std::nothrow) Tone);
    if (!tone)
      return 0;
    if (written.bytes > 0)
      tone->DecodeRawTone(written.stream.data(), written.bytes);
    const std::string text = WriteToneText(*tone, control);
    out->assign(text.begin(), text.end());
    return 1;
  }
  std::unique_ptr<TonePerformance> performance(new (std::nothrow)
                                                   TonePerformance);
  if (!performance || !PerformWrittenTone(written, performance.get()))
    return 0;
  if (format == ToneFormat::kMid) {
    // Sized for the largest file first, then cut to the size returned; a size of 0 empties `out`,
    // and so the result is 0.
    out->resize(kMaxMidiBytes);
    out->resize(BuildMidiFile(*performance, out->data(), out->size()));
    return !out->empty();
  }
  WavFile wav;
  if (!BuildWavFile(*performance, &wav))
    return 0;
  out->assign(wav.bytes.get(), wav.bytes.get() + wav.size);
  return 1;
}

}  // namespace brassfinch
