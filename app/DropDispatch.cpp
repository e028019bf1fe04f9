#include "app/DropDispatch.h"

#include <string>

#include "base/FileIo.h"
#include "base/PathNames.h"
#include "logo/LogoCanvas.h"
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

}  // namespace

void DispatchDroppedFile(ConverterWindow& window, const char* path) {
  const char* extension = FindExtension(window.platform().Paths(), path);
  if (!extension)
    return;
  if (EqualsIgnoringCase(extension, ".txt") ||
      EqualsIgnoringCase(extension, ".rtx")) {
    ConvertToneFile(window.platform(), path);
    return;
  }
  ConvertLogoFile(window, path);
}

int ConvertLogoFile(ConverterWindow& window, const char* path) {
  LogoCanvas canvas;
  // Later tests override earlier ones; "Auto" needs no test of its own.
  const int stretch = window.IsDlgButtonChecked(kIdStretchToFit) == 1;
  OutputChoice choice = OutputChoice::Auto;
  if (window.IsDlgButtonChecked(kIdGroupGraphic) == 1)
    choice = OutputChoice::GroupGraphic;
  if (window.IsDlgButtonChecked(kIdLogo3210) == 1)
    choice = OutputChoice::Logo3210;
  if (window.IsDlgButtonChecked(kIdStartupGraphic) == 1)
    choice = OutputChoice::StartupGraphic;

  // Whether or not the source loads, the output is written.
  OpenFailureWatch watch(window.platform());
  canvas.LoadLogoFile(watch, path, stretch, choice);

  std::string output;
  if (!MakeOutputPath(watch.Paths(), path, ".vkt", &output))
    return 1;
  unsigned char bytes[LogoCanvas::kMaxVktBytes];
  const size_t size = canvas.BuildVktBytes(SaveCodeFor(canvas.kind()), bytes);
  WriteJobOutput(watch, output.c_str(), bytes, size);
  return 1;
}

}  // namespace brassfinch
