// brassfinch-convert: the converter's jobs run from the command line, one
// file after another in the order given, with one line printed per file.

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "BrassfinchVersion.h"
#include "app/ConvertJob.h"
#include "app/ResultText.h"
#include "app/ToneRenderings.h"
#include "base/ForwardingPlatform.h"
#include "base/PathNames.h"
#include "base/Platform.h"
#ifdef _WIN32
#include "platform/win32/CommandLine.h"
#endif

namespace brassfinch {
namespace {

constexpr int kAllConverted = 0;
constexpr int kSomeNotConverted = 1;
constexpr int kUsageError = 2;

constexpr char kUsage[] =
    "usage: brassfinch-convert [-f auto|group|3210|startup] [-s] [-o DIR] "
    "[-q] [--midi] [--wav] FILE...\n";

constexpr char kHelp[] =
    "Converts handset logos to .vkt and ringtones to .dat, each file in\n"
    "turn, as the window converts a drop of them.\n"
    "\n"
    "  -f, --format FORMAT  auto (the default), group, 3210 or startup\n"
    "  -s, --stretch        stretch bitmaps to the size of the kind\n"
    "  -o, --output-dir DIR write the outputs into DIR, not beside the "
    "sources\n"
    "  -q, --quiet          print only the files that were not converted\n"
    "      --midi           also write NAME.mid for each ringtone\n"
    "      --wav            also write NAME.wav for each ringtone\n"
    "      --help           print this and exit\n"
    "      --version        print the version and exit\n"
    "\n"
    "Exit status: 0 when every file was converted, 1 when any was not,\n"
    "2 for a usage error (nothing converted).\n";

// The system's files, without the bell: a refused file is said in its line,
// and a script's standard error stays for errors.
class CommandPlatform : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  void Beep() override {}
};

struct Options {
  JobRequest settings;
  RenderingChoice renderings;
  int quiet = 0;
  int help = 0;
  int version = 0;
  std::vector<std::string> files;
};

// The words -f takes, and the choice each stands for.
const struct {
  const char* word;
  OutputChoice choice;
} kFormats[] = {
    {"auto", OutputChoice::Auto},
    {"group", OutputChoice::GroupGraphic},
    {"3210", OutputChoice::Logo3210},
    {"startup", OutputChoice::StartupGraphic},
};

// A path as the system's file calls take it: the arguments are UTF-8 on
// every platform.
std::filesystem::path SystemPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(
      reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// Reports a usage error on standard error. Always kUsageError.
int UsageError(const std::string& what) {
  std::fprintf(stderr, "brassfinch-convert: %s\n%s", what.c_str(), kUsage);
  return kUsageError;
}

// Sets the output choice that a word of -f names; 0 for any other word.
int SetFormat(const std::string& value, Options* options) {
  for (const auto& format : kFormats) {
    if (value == format.word) {
      options->settings.choice = format.choice;
      return 1;
    }
  }
  return 0;
}

// Reads the command line into `options`. Options and files may come in any
// order; "--" ends the options. Returns kAllConverted, or kUsageError once
// the error is reported.
int ParseArguments(const std::vector<std::string>& arguments,
                   Options* options) {
  // The options that take a value.
  enum class Valued { kNone, kFormat, kOutput };
  auto apply = [&](Valued option, const std::string& value) {
    if (option == Valued::kFormat) {
      if (!SetFormat(value, options))
        return UsageError("bad format '" + value +
                          "' (auto, group, 3210 or startup)");
    } else {
      options->settings.output_folder = value;
    }
    return kAllConverted;
  };
  bool files_only = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (files_only || argument.size() < 2 || argument[0] != '-') {
      options->files.push_back(argument);
      continue;
    }
    Valued valued = Valued::kNone;
    std::string value;
    bool has_value = false;
    if (argument == "--") {
      files_only = true;
      continue;
    }
    if (argument[1] == '-') {
      const size_t equals = argument.find('=');
      const std::string name = argument.substr(0, equals);
      has_value = equals != std::string::npos;
      if (has_value)
        value = argument.substr(equals + 1);
      int* flag = nullptr;
      if (name == "--format")
        valued = Valued::kFormat;
      else if (name == "--output-dir")
        valued = Valued::kOutput;
      else if (name == "--stretch")
        flag = &options->settings.stretch;
      else if (name == "--quiet")
        flag = &options->quiet;
      else if (name == "--midi")
        flag = &options->renderings.midi;
      else if (name == "--wav")
        flag = &options->renderings.wav;
      else if (name == "--help")
        flag = &options->help;
      else if (name == "--version")
        flag = &options->version;
      else
        return UsageError("unknown option '" + name + "'");
      if (flag) {
        if (has_value)
          return UsageError("option '" + name + "' takes no value");
        *flag = 1;
        continue;
      }
    } else {
      // Short options, which may be run together ("-sq"); one that takes
      // a value takes the rest of the word or else the next argument.
      size_t at = 1;
      for (; at < argument.size() && valued == Valued::kNone; ++at) {
        switch (argument[at]) {
          case 's':
            options->settings.stretch = 1;
            break;
          case 'q':
            options->quiet = 1;
            break;
          case 'f':
            valued = Valued::kFormat;
            break;
          case 'o':
            valued = Valued::kOutput;
            break;
          default:
            return UsageError("unknown option '-" +
                              std::string(1, argument[at]) + "'");
        }
      }
      if (valued == Valued::kNone)
        continue;
      has_value = at < argument.size();
      if (has_value)
        value = argument.substr(at);
    }
    if (!has_value) {
      if (i + 1 >= arguments.size())
        return UsageError("option '" + argument + "' needs a value");
      value = arguments[++i];
    }
    if (apply(valued, value) != kAllConverted)
      return kUsageError;
  }
  if (options->help || options->version)
    return kAllConverted;
  if (options->files.empty())
    return UsageError("no files to convert");
  const std::string& folder = options->settings.output_folder;
  std::error_code error;
  if (!folder.empty() &&
      !std::filesystem::is_directory(SystemPath(folder), error))
    return UsageError("'" + folder + "' is not a folder");
  return kAllConverted;
}

// A path that is not a file to convert: nothing there, or a folder, which
// is not searched.
const char* NotAFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status =
      std::filesystem::status(SystemPath(path), error);
  if (status.type() == std::filesystem::file_type::not_found)
    return "no such file";
  if (status.type() == std::filesystem::file_type::directory)
    return "a folder, not searched";
  return nullptr;
}

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// Converts every file in turn and prints its line. The status to exit with.
int ConvertAll(Platform& platform, const Options& options) {
  int status = kAllConverted;
  for (const std::string& path : options.files) {
    JobRequest request = options.settings;
    request.path = path;
    JobResult result;
    std::vector<RenderedFile> renderings;
    if (const char* reason = NotAFile(path)) {
      result.source = path;
      result.outcome = JobOutcome::kSkipped;
      result.reason = reason;
    } else {
      result = ConvertFile(platform, request, nullptr);
      renderings =
          WriteToneRenderings(platform, request, result, options.renderings);
    }
    bool converted = result.outcome == JobOutcome::kWritten;
    std::string line = DescribeResult(platform.Paths(), result);
    for (const RenderedFile& file : renderings) {
      converted = converted && file.written;
      line += "; ";
      if (file.path.empty())
        line += "no rendering, the name would be too long";
      else
        line += FileNameOf(platform.Paths(), file.path) +
                (file.written ? " written" : " could not be written");
    }
    if (!converted)
      status = kSomeNotConverted;
    if (!converted || !options.quiet)
      PrintLine(line);
  }
  return status;
}

int RunCommand(const std::vector<std::string>& arguments) {
  Options options;
  if (ParseArguments(arguments, &options) != kAllConverted)
    return kUsageError;
  if (options.help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return kAllConverted;
  }
  if (options.version) {
    std::fputs("brassfinch-convert " BRASSFINCH_VERSION "\n", stdout);
    return kAllConverted;
  }
  CommandPlatform platform(MakeNativePlatform());
  const int status = ConvertAll(platform, options);
  std::fflush(stdout);
  return status;
}

}  // namespace
}  // namespace brassfinch

int main(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  // The lines are UTF-8, as the names in them are.
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  if (!brassfinch::CommandLineArguments(&arguments))
    return brassfinch::UsageError(
        "an argument holds a unit that is no character");
  return brassfinch::RunCommand(arguments);
#else
  return brassfinch::RunCommand(
      std::vector<std::string>(argv + 1, argv + argc));
#endif
}
