// The logo job: the load table, where the last characters of the path pick
// the loader and the row says what the window's settings mean for it; the
// canvas that loader draws into; and the native file written from it.

#include "app/LogoJob.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/FileIo.h"
#include "base/JobReasons.h"
#include "base/PathNames.h"
#include "logo/LogoDetails.h"
#include "logo/LogoFormats.h"
#include "logo/PictureFile.h"

namespace brassfinch {
namespace {

// A native file there holds the same logo when it reads as the same
// header and rows: its extension bytes and whatever follows the rows are
// not part of the logo, so a file that differs only in those is left as
// it is.
int HoldsTheSameLogo(const unsigned char* old_bytes,
                     size_t old_size,
                     const unsigned char* bytes,
                     size_t size) {
  LogoCanvas old;
  if (!old.ReadVktBytes(old_bytes, old_size, nullptr)) {
    return old_size == size &&
           (size == 0 || std::memcmp(old_bytes, bytes, size) == 0);
  }
  unsigned char rebuilt[LogoCanvas::kMaxVktBytes];
  const size_t rebuilt_size =
      old.BuildVktBytes(SaveCodeFor(old.kind()), rebuilt);
  return rebuilt_size == size && std::memcmp(rebuilt, bytes, size) == 0;
}

int LoadVkt(LogoCanvas& canvas,
            Platform& platform,
            const char* path,
            int,
            OutputChoice,
            JobControl* control) {
  return canvas.ReadVktFile(platform, path, control);
}

int LoadStartup(LogoCanvas& canvas,
                Platform& platform,
                const char* path,
                int,
                OutputChoice,
                JobControl* control) {
  return canvas.LoadStartupPicture(platform, path, control);
}

int LoadPixelText(LogoCanvas& canvas,
                  Platform& platform,
                  const char* path,
                  int,
                  OutputChoice,
                  JobControl* control) {
  return canvas.LoadPixelTextLogo(platform, path, control);
}

int LoadOtb(LogoCanvas& canvas,
            Platform& platform,
            const char* path,
            int stretch,
            OutputChoice choice,
            JobControl* control) {
  return canvas.LoadOtbFile(platform, path, stretch, choice, control);
}

int LoadBmp(LogoCanvas& canvas,
            Platform& platform,
            const char* path,
            int stretch,
            OutputChoice choice,
            JobControl* control) {
  return canvas.LoadBitmapFile(platform, path, stretch, choice, control);
}

int LoadPng(LogoCanvas& canvas,
            Platform& platform,
            const char* path,
            int stretch,
            OutputChoice choice,
            JobControl* control) {
  return canvas.LoadPictureFile(platform, path, PictureFormat::kPng, stretch,
                                choice, control);
}

int LoadGif(LogoCanvas& canvas,
            Platform& platform,
            const char* path,
            int stretch,
            OutputChoice choice,
            JobControl* control) {
  return canvas.LoadPictureFile(platform, path, PictureFormat::kGif, stretch,
                                choice, control);
}

int LoadJpeg(LogoCanvas& canvas,
             Platform& platform,
             const char* path,
             int stretch,
             OutputChoice choice,
             JobControl* control) {
  return canvas.LoadPictureFile(platform, path, PictureFormat::kJpeg, stretch,
                                choice, control);
}

// clang-format off
constexpr LoadRow kLoadTable[] = {
    {".vkt", LoadVkt,       SettingsUse::kNone},
    {".nsl", LoadStartup,   SettingsUse::kNone},
    {".nol", LoadPixelText, SettingsUse::kNone},
    {".ngg", LoadPixelText, SettingsUse::kNone},
    {".otb", LoadOtb,       SettingsUse::kChoice},
    {".bmp", LoadBmp,       SettingsUse::kChoiceAndStretch},
    {".jpg", LoadJpeg,      SettingsUse::kChoiceAndStretch},
    {".i61", LoadBmp,       SettingsUse::kFixedAuto},
    {".png", LoadPng,       SettingsUse::kChoiceAndStretch},
    {".gif", LoadGif,       SettingsUse::kChoiceAndStretch},
    {".jpeg", LoadJpeg,     SettingsUse::kChoiceAndStretch},
    {".jpe", LoadJpeg,      SettingsUse::kChoiceAndStretch},
    {".jfif", LoadJpeg,     SettingsUse::kChoiceAndStretch},
};
// clang-format on

// The kind a logo's line names where the header written says another. A
// pixel-text file is of its own kind: a ".nol" a network logo, a ".ngg" a
// group graphic, whatever the logo was. "Group graphic" chosen gives a
// network logo's header, for a source whose kind the choice decides and
// for a native file with that header alike: it is named as chosen.
std::optional<LogoKind> ChosenKind(const JobRequest& request,
                                   OutputType type,
                                   LogoKind written) {
  std::optional<LogoKind> named;
  if (type == OutputType::kNol) {
    named = LogoKind::Network;
  } else if (type == OutputType::kNgg) {
    named = LogoKind::Group;
  } else if (request.choice == OutputChoice::GroupGraphic) {
    const LoadRow* row = FindLoadRow(request.path.c_str());
    if (row && (row->settings == SettingsUse::kChoice ||
                row->settings == SettingsUse::kChoiceAndStretch ||
                row->load == LoadVkt))
      named = LogoKind::Group;
  }
  // Only the two small kinds are ever named otherwise.
  if (named && *named != written &&
      (written == LogoKind::Network || written == LogoKind::Group))
    return named;
  return std::nullopt;
}

}  // namespace

const LoadRow* FindLoadRow(const char* path) {
  for (const LoadRow& row : kLoadTable) {
    if (EndsWithIgnoringCase(path, row.ending))
      return &row;
  }
  return nullptr;
}

int LogoCanvas::LoadLogoFile(Platform& platform,
                             const char* path,
                             int stretch,
                             OutputChoice choice,
                             JobControl* control) {
  if (!path || !*path) {
    Clear();
    return 1;
  }
  const LoadRow* row = FindLoadRow(path);
  if (!row)
    return FailWith(control, kReasonUnknownType);
  // Each loader sees only the settings that apply to its format.
  switch (row->settings) {
    case SettingsUse::kNone:
      stretch = 0;
      choice = OutputChoice::Auto;
      break;
    case SettingsUse::kChoice:
      stretch = 0;
      break;
    case SettingsUse::kChoiceAndStretch:
      break;
    case SettingsUse::kFixedAuto:
      SetLogicalSize(72, 14);
      stretch = 0;
      choice = OutputChoice::Auto;
      break;
  }
  return row->load(*this, platform, path, stretch, choice, control);
}

JobResult ConvertLogoJob(Platform& platform,
                         const JobRequest& request,
                         JobControl* control) {
  JobControl fallback;
  JobControl& used = control ? *control : fallback;
  std::string output;
  JobDetails details;
  JobOutcome outcome = JobOutcome::kSkipped;
  const OutputType type = OutputTypeFor(request, true);
  const bool named =
      MakeOutputPathIn(platform.Paths(), request.path.c_str(),
                       request.output_folder, OutputTypeInfo(type).extension,
                       &output) != 0;
  std::string taken;
  if (named && WouldReplaceSource(platform.Paths(), request, type, output)) {
    used.SetReason(kReasonOutputIsSource);
  } else if (named) {
    taken = ChooseOutput(platform, request, OutputTypeInfo(type).extension,
                         &output);
    LogoCanvas canvas;
    canvas.set_render_settings(request.render);
    const int loaded = canvas.LoadLogoFile(
        platform, request.path.c_str(), request.stretch, request.choice, &used);
    details.kind = JobDetails::Kind::kLogo;
    FillLogoDetails(canvas, &details.logo);
    details.logo.chosen_kind = ChosenKind(request, type, canvas.kind());
    std::vector<unsigned char> bytes;
    OutputRules rules;
    if (type == OutputType::kVkt)
      rules.holds_the_same = HoldsTheSameLogo;
    // A logo the type cannot hold is refused with its reason, and the file
    // there left alone; a source that gave nothing writes nothing at all.
    if (!loaded ||
        BuildOutput(details, type, request.output_settings, &bytes, &used))
      outcome = WriteJobOutput(
          platform, output.c_str(), bytes.data(), bytes.size(),
          loaded ? SourceYield::kWhole : SourceYield::kNothing, rules, &used);
    else
      outcome = JobOutcome::kNotWritten;
    RecordOutput(platform, request, output, outcome);
  } else {
    used.SetReason(kReasonOutputNameTooLong);
  }
  JobResult result =
      MakeJobResult(request, outcome, std::move(output), used, details);
  result.taken_output = std::move(taken);
  return result;
}

}  // namespace brassfinch
