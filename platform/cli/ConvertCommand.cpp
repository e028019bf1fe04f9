// brassfinch-convert: the converter's jobs run from the command line, one
// file after another in the order given, with one line printed per file as
// soon as it is done.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/ConvertJob.h"
#include "app/ResultText.h"
#include "app/ToneRenderings.h"
#include "base/ForwardingPlatform.h"
#include "base/JobReasons.h"
#include "base/PathNames.h"
#include "base/Platform.h"
#include "platform/cli/CommandOptions.h"
#include "platform/cli/ResultJson.h"
#include "platform/cli/TextOutput.h"
#ifdef _WIN32
#include "platform/win32/CommandLine.h"
#endif

namespace brassfinch {
namespace {

constexpr int kAllConverted = 0;
constexpr int kSomeNotConverted = 1;
// A usage error, with nothing converted, or standard output that could not
// be written.
constexpr int kUsageError = 2;

// The system's files, without the bell: a refused file is said in its line,
// and a script's standard error stays for errors.
class CommandPlatform : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  void Beep() override {}
};

// A path as the system's file calls take it: the arguments are UTF-8 on
// every platform.
std::filesystem::path SystemPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(
      reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// Reports a usage error on standard error. Always kUsageError.
int UsageError(const std::string& what) {
  std::string why;
  WriteText(TextStream::kError,
            std::string(ProgramName(kConverterProgram)) + ": " + what + "\n" +
                UsageText(kConverterProgram),
            &why);
  return kUsageError;
}

// Standard output for the lines: the first write that fails is said once
// on standard error, and nothing more is written after it.
class LinePrinter {
 public:
  void Print(const std::string& line) {
    if (failed_)
      return;
    std::string why;
    if (!WriteText(TextStream::kOutput, line + "\n", &why)) {
      failed_ = 1;
      WriteText(TextStream::kError,
                std::string(ProgramName(kConverterProgram)) +
                    ": standard output: " + why + "\n",
                &why);
    }
  }
  int failed() const { return failed_; }

 private:
  int failed_ = 0;
};

// A path that is not a file to convert: nothing there, a folder, which is
// not searched, or a name the system keeps for a device. Such a path is
// skipped, with no output named, and nothing is written. The platform's own
// file calls are asked, which take the name exactly as the jobs do:
// "song.txt " with its space, never its neighbour.
const char* NotAFile(Platform& platform, const std::string& path) {
  if (platform.OpenForReading(path.c_str()))
    return nullptr;
  const FileFault fault = platform.LastFault();
  if (fault == FileFault::kNotFound || fault == FileFault::kFolder ||
      fault == FileFault::kDeviceName)
    return ReadFaultReason(fault);
  return nullptr;
}

// The words a line adds for the renderings of a tune.
std::string DescribeRenderings(const std::vector<RenderedFile>& renderings) {
  std::string words;
  for (const RenderedFile& file : renderings) {
    words += "; ";
    if (file.path.empty())
      words += "no rendering, the name would be too long";
    else
      words += ShownName(file.path) +
               (file.written ? " written" : " could not be written");
  }
  return words;
}

// Converts every file in turn and prints its line as soon as it is done.
// The status to exit with.
int ConvertAll(Platform& platform, const CommandLine& command) {
  int status = kAllConverted;
  LinePrinter printer;
  // The files of one command never silently take each other's output.
  auto claims = std::make_shared<OutputClaims>();
  for (const std::string& path : command.files) {
    // The types asked for that are of this source's kind, or its kind's
    // own type when none is.
    const bool asks_for_tunes =
        std::any_of(command.outputs.begin(), command.outputs.end(),
                    [](OutputType type) { return !OutputTypeInfo(type).logo; });
    const bool logo =
        !IsToneSource(platform.Paths(), path.c_str()) &&
        !(asks_for_tunes && IsStreamFile(platform.Paths(), path.c_str()));
    std::vector<std::optional<OutputType>> types;
    for (OutputType type : command.outputs) {
      if (OutputTypeInfo(type).logo == logo)
        types.push_back(type);
    }
    if (types.empty())
      types.push_back(std::nullopt);
    for (const std::optional<OutputType>& type : types) {
      JobRequest request = command.settings;
      request.path = path;
      request.output_type = type;
      request.claims = claims;
      JobResult result;
      std::vector<RenderedFile> renderings;
      if (const char* reason = NotAFile(platform, path)) {
        result.source = path;
        result.outcome = JobOutcome::kSkipped;
        result.reason = reason;
      } else {
        result = ConvertFile(platform, request, nullptr);
        // --midi and --wav go with the stream.
        if (OutputTypeFor(request, logo) == OutputType::kDat)
          renderings = WriteToneRenderings(platform, request, result,
                                           command.renderings);
      }
      bool converted = IsConverted(result);
      for (const RenderedFile& file : renderings)
        converted = converted && file.written;
      if (!converted)
        status = kSomeNotConverted;
      if (converted && command.quiet)
        continue;
      if (command.json) {
        printer.Print(DescribeResultJson(result, renderings));
      } else {
        printer.Print(
            DescribeResult(platform.Paths(), result, NameForm::kPathAsGiven) +
            DescribeRenderings(renderings));
      }
    }
  }
  return printer.failed() ? kUsageError : status;
}

// Prints the help or the version: 0, or kUsageError when standard output
// could not take it.
int PrintAndExit(const std::string& text) {
  LinePrinter printer;
  printer.Print(text.substr(0, text.size() - 1));
  return printer.failed() ? kUsageError : kAllConverted;
}

int RunCommand(const std::vector<std::string>& arguments) {
  CommandLine command;
  std::string error;
  if (!ParseCommandLine(kConverterProgram, arguments, &command, &error))
    return UsageError(error);
  if (command.help)
    return PrintAndExit(HelpText(kConverterProgram));
  if (command.version)
    return PrintAndExit(VersionText(kConverterProgram));
  if (command.files.empty())
    return UsageError("no files to convert");
  const std::string& folder = command.settings.output_folder;
  std::error_code fault;
  if (!folder.empty() &&
      !std::filesystem::is_directory(SystemPath(folder), fault))
    return UsageError("'" + folder + "' is not a folder");
  CommandPlatform platform(MakeNativePlatform());
  return ConvertAll(platform, command);
}

}  // namespace
}  // namespace brassfinch

int main(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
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
