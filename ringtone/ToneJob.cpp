#include "ringtone/ToneJob.h"

#include <memory>
#include <string>
#include <vector>

#include "base/JobReasons.h"
#include "base/PathNames.h"
#include "ringtone/Tone.h"
#include "ringtone/ToneDetails.h"

namespace brassfinch {

JobOutcome ConvertToneSource(Platform& platform,
                             const char* path,
                             const char* output,
                             JobControl* control,
                             ToneDetails* details,
                             const ToneJobSettings& settings) {
  auto tone = std::make_unique<Tone>();
  // A raw song that breaks off keeps the notes before the fault, and those
  // are written; text in which no note was found (a header alone, prose
  // with colons), a raw stream without a note, a MIDI file without notes
  // and a file that cannot be read give nothing. A MIDI file is read whole
  // or not at all.
  int whole = 1;
  if (settings.midi_source)
    LoadMidiFile(platform, path, settings.midi, tone.get(), control);
  else
    whole = tone->LoadToneFile(platform, path, control);
  const SourceYield yield = tone->note_count() == 0 ? SourceYield::kNothing
                            : whole                 ? SourceYield::kWhole
                                                    : SourceYield::kPartial;
  unsigned char stream[Tone::kMaxStreamBytes];
  const int32_t size = tone->EncodeTone(stream, sizeof(stream));
  ToneDetails local;
  ToneDetails& written = details ? *details : local;
  FillToneDetails(*tone, stream, static_cast<size_t>(size), &written);
  std::vector<unsigned char> bytes;
  if (yield != SourceYield::kNothing &&
      !BuildToneFile(written, settings.format, &bytes, control)) {
    FailWith(control, kReasonNoMemory);
    return JobOutcome::kNotWritten;
  }
  OutputRules rules;
  rules.force = settings.force;
  return WriteJobOutput(platform, output, bytes.data(), bytes.size(), yield,
                        rules, control);
}

int ConvertToneFile(Platform& platform, const char* path) {
  std::string output;
  if (MakeOutputPathIn(platform.Paths(), path, std::string(), ".dat", &output))
    ConvertToneSource(platform, path, output.c_str(), nullptr);
  return 1;
}

}  // namespace brassfinch
