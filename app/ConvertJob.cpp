#include "app/ConvertJob.h"

#include <utility>

#include "base/PathNames.h"
#include "ringtone/ToneJob.h"

namespace brassfinch {
namespace {

int32_t SaveCodeFor(LogoKind kind) {
  switch (kind) {
    case LogoKind::Network:
      break;
    case LogoKind::Group:
      return kSaveGroup;
    case LogoKind::Startup:
      return kSaveStartup;
    case LogoKind::Logo3210:
      return kSave3210;
  }
  return kSaveNetwork;
}

JobOutcome ConvertLogoSource(Platform& platform,
                             const JobRequest& request,
                             JobControl* control,
                             std::string* output,
                             JobDetails* details) {
  if (!MakeOutputPathIn(platform.Paths(), request.path.c_str(),
                        request.output_folder, ".vkt", output)) {
    control->SetReason("the output name would be too long");
    return JobOutcome::kSkipped;
  }
  LogoCanvas canvas;
  const int loaded = canvas.LoadLogoFile(platform, request.path.c_str(),
                                         request.stretch, request.choice,
                                         control);
  unsigned char bytes[LogoCanvas::kMaxVktBytes];
  const size_t size = canvas.BuildVktBytes(SaveCodeFor(canvas.kind()), bytes);
  FillLogoDetails(canvas, details);
  return WriteJobOutput(platform, output->c_str(), bytes, size, loaded,
                        control);
}

// The result of a job that ran: its reason whenever it did not simply
// write its output.
JobResult MakeResult(const JobRequest& request,
                     JobOutcome outcome,
                     std::string output,
                     const JobControl& control,
                     const JobDetails& details) {
  JobResult result;
  result.details = details;
  result.details.note = control.note();
  result.source = request.path;
  result.output = std::move(output);
  result.outcome = outcome;
  if (outcome != JobOutcome::kWritten)
    result.reason = control.reason();
  return result;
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
  return request;
}

int IsToneSource(const PathStyle& style, const char* path) {
  const char* extension = FindExtension(style, path);
  return extension && (EqualsIgnoringCase(extension, ".txt") ||
                       EqualsIgnoringCase(extension, ".rtx"));
}

JobResult ConvertLogoJob(Platform& platform,
                         const JobRequest& request,
                         JobControl* control) {
  JobControl fallback;
  JobControl& used = control ? *control : fallback;
  std::string output;
  JobDetails details;
  const JobOutcome outcome =
      ConvertLogoSource(platform, request, &used, &output, &details);
  return MakeResult(request, outcome, std::move(output), used, details);
}

JobResult ConvertFile(Platform& platform,
                      const JobRequest& request,
                      JobControl* control) {
  const char* extension =
      FindExtension(platform.Paths(), request.path.c_str());
  if (extension && !IsToneSource(platform.Paths(), request.path.c_str()))
    return ConvertLogoJob(platform, request, control);
  JobControl fallback;
  JobControl& used = control ? *control : fallback;
  std::string output;
  JobDetails details;
  JobOutcome outcome = JobOutcome::kSkipped;
  if (extension) {
    outcome = ConvertToneSource(platform, request.path.c_str(),
                                request.output_folder, &used, &output,
                                &details);
  } else {
    used.SetReason("the name has no extension");
  }
  return MakeResult(request, outcome, std::move(output), used, details);
}

}  // namespace brassfinch
