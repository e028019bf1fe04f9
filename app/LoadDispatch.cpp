// The load-by-extension dispatch: the last four characters of the path pick
// the loader.

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "base/PathNames.h"
#include "logo/LogoCanvas.h"

namespace brassfinch {
namespace {

enum Loader { kVkt, kStartup, kPixelText, kOtb, kBitmap, kJpeg, kI61 };

// clang-format off
constexpr struct {
  const char* ending;
  Loader loader;
} kLoadTable[] = {
    {".vkt", kVkt},
    {".nsl", kStartup},
    {".nol", kPixelText},
    {".ngg", kPixelText},
    {".otb", kOtb},
    {".bmp", kBitmap},
    {".jpg", kJpeg},
    {".i61", kI61},
};
// clang-format on

}  // namespace

int LogoCanvas::LoadLogoFile(Platform& platform,
                             const char* path,
                             int stretch,
                             OutputChoice choice,
                             JobControl* control) {
  if (!path || !*path) {
    Clear();
    return 1;
  }
  for (const auto& row : kLoadTable) {
    if (!EndsWithIgnoringCase(path, row.ending))
      continue;
    switch (row.loader) {
      case kVkt:
        return ReadVktFile(platform, path, control);
      case kStartup:
        return LoadStartupPicture(platform, path, control);
      case kPixelText:
        return LoadPixelTextLogo(platform, path, control);
      case kOtb:
        return LoadOtbFile(platform, path, stretch, choice, control);
      case kBitmap:
        return LoadBitmapFile(platform, path, stretch, choice, control);
      case kJpeg:
        FailWith(control, kReasonJpeg);
        return RejectJpegFile(platform, path, stretch, choice);
      case kI61:
        // Read as a bitmap, whatever the window shows; the size stays
        // 72 x 14 when the picture cannot be decoded.
        SetLogicalSize(72, 14);
        return LoadBitmapFile(platform, path, 0, OutputChoice::Auto, control);
    }
  }
  return 0;
}

}  // namespace brassfinch
