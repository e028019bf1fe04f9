#ifndef BRASSFINCH_APP_JOB_REQUEST_H_
#define BRASSFINCH_APP_JOB_REQUEST_H_

#include <memory>
#include <optional>
#include <string>

#include "app/OutputClaims.h"
#include "app/OutputTypes.h"
#include "base/FileIo.h"
#include "base/JobControl.h"
#include "logo/LogoCanvas.h"
#include "logo/LogoDetails.h"
#include "ringtone/ToneDetails.h"

namespace brassfinch {

// One file to convert, with the window's settings as they were when it was
// dropped: they hold for every file of that drop, however long the files
// before it take.
struct JobRequest {
  std::string path;
  OutputChoice choice = OutputChoice::Auto;
  int stretch = 0;
  // How pictures become the logo's two colours and, stretched, where they
  // go; the defaults draw as the canvas's two-colour rule does.
  RenderSettings render;
  // The folder the output goes into under the source's file name; empty
  // for beside the source, as the windows always write.
  std::string output_folder;
  // The type to write: one of the source's kind (a logo type for a logo, a
  // tune type for a tune); none, or one of the other kind, for the type
  // each kind has always been written as (".vkt", ".dat").
  std::optional<OutputType> output_type;
  OutputSettings output_settings;
  // For MIDI sources: the channel the melody is taken from, 1 to 16; 0 to
  // take the busiest one that is not the drums'.
  int midi_channel = 0;
  // A source that broke off may replace an existing output with what came
  // before the fault: the person asked for it.
  int force = 0;
  // The outputs written so far by the files of the same drop or command;
  // null for a file on its own.
  std::shared_ptr<OutputClaims> claims;
};

// The type the job for `request` writes, for a source of logos (`logo`) or
// of tunes.
OutputType OutputTypeFor(const JobRequest& request, bool logo);

// 1 when a job for `request` that writes `output` as `type` would write
// over its own source: a ringtone text written as text, a stream as a
// stream, a MIDI file as MIDI, a picture as itself. Such a job is refused,
// so that no source is replaced by a rewriting of itself; only a native
// logo has always been written back as itself.
int WouldReplaceSource(const PathStyle& style,
                       const JobRequest& request,
                       OutputType type,
                       const std::string& output);

// What a result shows beyond its outcome: the logo or the ringtone that was
// read (and written, or found already there), and a remark on what of the
// source was left out.
struct JobDetails {
  enum class Kind { kNone, kLogo, kTone };
  Kind kind = Kind::kNone;
  LogoDetails logo;  // for kLogo
  ToneDetails tone;  // for kTone
  // JobControl::note(): static words, or null.
  const char* note = nullptr;
};

// What one job did, in plain values that any window or printer can show.
struct JobResult {
  std::string source;
  // The output's path; empty when none could be formed.
  std::string output;
  JobOutcome outcome = JobOutcome::kSkipped;
  // When an earlier file of the same drop had written the output's usual
  // name, that name; `output` is then "NAME (2).vkt" or the like.
  std::string taken_output;
  // Why the source gave nothing or the output was left alone, for people;
  // null when all went well. Always a string with static lifetime.
  const char* reason = nullptr;
  // What was read (the logo or the tone), and any remark on what of the
  // source was left out.
  JobDetails details;
};

// The output's path for `request` in `*output`, a free one of the drop's
// when an earlier file took its usual name (returned then; else empty).
std::string ChooseOutput(Platform& platform,
                         const JobRequest& request,
                         const char* extension,
                         std::string* output);

// Tells the request's drop what became of its output.
void RecordOutput(Platform& platform,
                  const JobRequest& request,
                  const std::string& output,
                  JobOutcome outcome);

// The result of a job that ran for `request`: the control's note always,
// its reason whenever the job did not simply write its output.
JobResult MakeJobResult(const JobRequest& request,
                        JobOutcome outcome,
                        std::string output,
                        const JobControl& control,
                        const JobDetails& details);

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_JOB_REQUEST_H_
