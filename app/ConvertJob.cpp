#include "app/ConvertJob.h"

#include <string>
#include <utility>

#include "app/LogoJob.h"
#include "base/JobReasons.h"
#include "ringtone/ToneJob.h"

namespace brassfinch {
namespace {

// 1 when the source is a MIDI file rather than ringtone text or a stream.
int IsMidiSource(const PathStyle& style, const char* path) {
  const char* extension = FindExtension(style, path);
  return extension && (EqualsIgnoringCase(extension, ".mid") ||
                       EqualsIgnoringCase(extension, ".midi"));
}

// The ringtone job, for a ".txt", ".rtx", ".mid" or ".midi" source, and a
// ".dat" stream asked for as another tune type.
JobResult ConvertToneJob(Platform& platform,
                         const JobRequest& request,
                         JobControl& control) {
  std::string output;
  JobDetails details;
  JobOutcome outcome = JobOutcome::kSkipped;
  const OutputType type = OutputTypeFor(request, false);
  const bool named =
      MakeOutputPathIn(platform.Paths(), request.path.c_str(),
                       request.output_folder, OutputTypeInfo(type).extension,
                       &output) != 0;
  std::string taken;
  if (named && WouldReplaceSource(platform.Paths(), request, type, output)) {
    control.SetReason(kReasonOutputIsSource);
  } else if (named) {
    taken = ChooseOutput(platform, request, OutputTypeInfo(type).extension,
                         &output);
    details.kind = JobDetails::Kind::kTone;
    ToneJobSettings settings;
    settings.midi_source = IsMidiSource(platform.Paths(), request.path.c_str());
    settings.midi.channel = request.midi_channel;
    settings.format = ToneFormatOf(type);
    settings.force = request.force;
    outcome = ConvertToneSource(platform, request.path.c_str(), output.c_str(),
                                &control, &details.tone, settings);
    RecordOutput(platform, request, output, outcome);
  } else {
    control.SetReason(kReasonOutputNameTooLong);
  }
  JobResult result =
      MakeJobResult(request, outcome, std::move(output), control, details);
  result.taken_output = std::move(taken);
  return result;
}

// Turns the general words of a failed open or write into the cause the
// system gave, so that every front end names it the same. A source that
// could not be opened is asked for once more, which tells why; a write
// that failed was the platform's last failed call.
void NameTheCause(Platform& platform, JobResult* result) {
  if (result->reason == kReasonNotOpened ||
      result->reason == kReasonNothingRead) {
    const char* cause = platform.OpenForReading(result->source.c_str())
                            ? kReasonNotOpened
                            : ReadFaultReason(platform.LastFault());
    if (cause != kReasonNotOpened)
      result->reason = cause;
  } else if (result->reason == kReasonOutputNotWritten) {
    result->reason = WriteFaultReason(platform.LastFault());
  } else if (result->outcome == JobOutcome::kProtected) {
    // Only a folder fails to open as a file and still exists.
    const int folder = !platform.OpenForReading(result->output.c_str()) &&
                       platform.LastFault() == FileFault::kFolder;
    result->reason = folder ? kReasonOutputIsFolder : kReasonOutputReadOnly;
  }
}

}  // namespace

JobRequest ReadJobSettings(const ConverterWindow& window) {
  JobRequest request;
  // Later tests override earlier ones; "Auto" needs no test of its own.
  request.stretch = window.IsDlgButtonChecked(kIdStretchToFit) == 1;
  if (window.IsDlgButtonChecked(kIdGroupGraphic) == 1)
    request.choice = OutputChoice::GroupGraphic;
  if (window.IsDlgButtonChecked(kIdLogo3210) == 1)
    request.choice = OutputChoice::Logo3210;
  if (window.IsDlgButtonChecked(kIdStartupGraphic) == 1)
    request.choice = OutputChoice::StartupGraphic;
  // The "Picture" row the same way; a window without it converts by the
  // defaults.
  RenderSettings& render = request.render;
  if (window.IsDlgButtonChecked(kIdRenderFloyd) == 1)
    render.mode = RenderMode::kFloyd;
  if (window.IsDlgButtonChecked(kIdRenderAtkinson) == 1)
    render.mode = RenderMode::kAtkinson;
  if (window.IsDlgButtonChecked(kIdRenderOrdered) == 1)
    render.mode = RenderMode::kOrdered;
  if (window.IsDlgButtonChecked(kIdPlaceFit) == 1)
    render.placement = Placement::kFit;
  if (window.IsDlgButtonChecked(kIdPlaceFill) == 1)
    render.placement = Placement::kFill;
  render.invert = window.IsDlgButtonChecked(kIdInvert) == 1;
  return request;
}

int ControlIdForChoice(OutputChoice choice) {
  switch (choice) {
    case OutputChoice::Auto:
      break;
    case OutputChoice::GroupGraphic:
      return kIdGroupGraphic;
    case OutputChoice::Logo3210:
      return kIdLogo3210;
    case OutputChoice::StartupGraphic:
      return kIdStartupGraphic;
  }
  return kIdAuto;
}

int IsToneSource(const PathStyle& style, const char* path) {
  const char* extension = FindExtension(style, path);
  return extension &&
         (EqualsIgnoringCase(extension, ".txt") ||
          EqualsIgnoringCase(extension, ".rtx") || IsMidiSource(style, path));
}

int IsStreamFile(const PathStyle& style, const char* path) {
  const char* extension = FindExtension(style, path);
  return extension && EqualsIgnoringCase(extension, ".dat");
}

JobResult ConvertFile(Platform& platform,
                      const JobRequest& request,
                      JobControl* control) {
  JobControl fallback;
  JobControl& used = control ? *control : fallback;
  const char* path = request.path.c_str();
  if (!FindExtension(platform.Paths(), path)) {
    used.SetReason(kReasonNoExtension);
    return MakeJobResult(request, JobOutcome::kSkipped, std::string(), used,
                         JobDetails());
  }
  const bool tone =
      IsToneSource(platform.Paths(), path) ||
      (IsStreamFile(platform.Paths(), path) && request.output_type &&
       !OutputTypeInfo(*request.output_type).logo);
  JobResult result = tone ? ConvertToneJob(platform, request, used)
                          : ConvertLogoJob(platform, request, &used);
  NameTheCause(platform, &result);
  return result;
}

void DispatchDroppedFile(ConverterWindow& window, const char* path) {
  JobRequest request = ReadJobSettings(window);
  request.path = path;
  ConvertFile(window.platform(), request, nullptr);
}

}  // namespace brassfinch
