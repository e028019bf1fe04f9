// brassfinch-thumbnail: a logo file's thumbnail, as a file manager asks for
// it through the desktop's thumbnailer entry, drawn as the handset's screen
// shows the logo.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BrassfinchVersion.h"
#include "app/LogoPicture.h"
#include "base/FileIo.h"
#include "base/JobControl.h"
#include "base/Platform.h"
#include "logo/LogoCanvas.h"
#include "logo/LogoDetails.h"
#include "platform/posix/PngWriter.h"

namespace brassfinch {
namespace {

constexpr int kWritten = 0;
constexpr int kNotWritten = 1;
constexpr int kUsageError = 2;

constexpr char kUsage[] = "usage: brassfinch-thumbnail -s SIZE INPUT OUTPUT\n";

constexpr char kHelp[] =
    "Writes OUTPUT, a PNG picture of the logo in INPUT as the handset shows\n"
    "it (black on green), at the largest whole zoom that fits SIZE x SIZE\n"
    "pixels. INPUT is any logo file the converter reads.\n"
    "\n"
    "  -s, --size SIZE  the largest side, 1 to 4096 pixels\n"
    "      --help       print this and exit\n"
    "      --version    print the version and exit\n"
    "\n"
    "Exit status: 0 when OUTPUT was written, 1 when INPUT holds no logo or\n"
    "OUTPUT could not be written, 2 for a usage error.\n";

int UsageError(const std::string& what) {
  std::fprintf(stderr, "brassfinch-thumbnail: %s\n%s", what.c_str(), kUsage);
  return kUsageError;
}

// For failures after the arguments were accepted: the usage line is left out, and the status
// differs from that of a usage error.
int Failure(const std::string& what) {
  std::fprintf(stderr, "brassfinch-thumbnail: %s\n", what.c_str());
  return kNotWritten;
}

// A whole number from 1 to kMaxLogoPictureSize; 0 for anything else.
int32_t ParseSize(const std::string& text) {
  // Five characters at most keep the value at 99999 or less, so the sum below cannot overflow.
  // Leading zeros count towards the five: "00128" gives 128, "000128" gives 0.
  if (text.empty() || text.size() > 5)
    return 0;
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return 0;
    value = value * 10 + (c - '0');
  }
  return value <= kMaxLogoPictureSize ? value : 0;
}

// Checks the arguments completely before any file is touched, then loads, draws and encodes in
// memory and writes OUTPUT last, so a failure in an earlier step leaves OUTPUT as it was. The
// return value is the exit status.
int Run(const std::vector<std::string>& arguments) {
  std::string size_text;
  std::vector<std::string> files;
  bool files_only = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is too short for an option and counts as a file name, as does everything after
    // "--". Options may also follow the files.
    if (files_only || argument.size() < 2 || argument[0] != '-') {
      files.push_back(argument);
    } else if (argument == "--") {
      files_only = true;
    } else if (argument == "--help") {
      // Arguments are taken in order, so a bad option before this one is still an error, while
      // whatever follows is not looked at.
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return kWritten;
    } else if (argument == "--version") {
      std::fputs("brassfinch-thumbnail " BRASSFINCH_VERSION "\n", stdout);
      return kWritten;
    } else if (argument == "-s" || argument == "--size") {
      if (i + 1 >= arguments.size())
        return UsageError("option '" + argument + "' needs a value");
      // Stepping over the value keeps it out of the files. It is taken whatever it looks like, so
      // "-s --help" ends as a bad size. When the size is given more than once, the last one
      // counts.
      size_text = arguments[++i];
    } else if (argument.rfind("--size=", 0) == 0) {
      size_text = argument.substr(7);
    } else if (argument.rfind("-s", 0) == 0) {
      // The exact "-s" was handled above, so at least one character is left here: "-s128" gives
      // "128", and "-size" gives "ize", which is reported as a bad size.
      size_text = argument.substr(2);
    } else {
      return UsageError("unknown option '" + argument + "'");
    }
  }
  // An empty value, as in "--size=", is reported here too, as if no size had been given.
  if (size_text.empty())
    return UsageError("no size (-s SIZE)");
  const int32_t size = ParseSize(size_text);
  if (size == 0)
    return UsageError("bad size '" + size_text + "' (1 to 4096)");
  if (files.size() != 2)
    return UsageError("one INPUT and one OUTPUT are needed");
  const std::string& input = files[0];
  const std::string& output = files[1];

  std::unique_ptr<Platform> platform = MakeNativePlatform();
  LogoCanvas canvas;
  JobControl control;
  if (!canvas.LoadLogoFile(*platform, input.c_str(), 0, OutputChoice::Auto,
                           &control)) {
    // The reason can be null, in which case the message ends after "no logo read".
    const char* reason = control.reason();
    return Failure(input + ": no logo read" +
                   (reason ? std::string(", ") + reason : std::string()));
  }
  LogoDetails logo;
  FillLogoDetails(canvas, &logo);
  LogoPicture picture;
  std::vector<unsigned char> png;
  if (!DrawLogoPicture(logo, size, &picture) || picture.zoom == 0)
    return Failure(input + ": the logo has no pixels");
  if (!EncodeRgbPng(picture.rgb.data(), picture.width, picture.height, &png))
    return Failure(input + ": the PNG picture could not be made");
  if (!WriteFileSafely(*platform, output.c_str(), png.data(), png.size()))
    return Failure(output + ": could not be written");
  return kWritten;
}

}  // namespace
}  // namespace brassfinch

int main(int argc, char** argv) {
  return brassfinch::Run(std::vector<std::string>(argv + 1, argv + argc));
}
