#ifndef BRASSFINCH_PLATFORM_CLI_COMMAND_OPTIONS_H_
#define BRASSFINCH_PLATFORM_CLI_COMMAND_OPTIONS_H_

#include <string>
#include <vector>

#include "app/ConvertJob.h"
#include "app/ToneRenderings.h"

namespace brassfinch {

// The programs that read a command line: the converter takes every option,
// the window those that set what a drop is converted with.
enum CommandProgram : unsigned {
  kConverterProgram = 1,
  kWindowProgram = 2,
};

// What each option sets; the one switch in CommandOptions.cpp gives each
// its meaning.
enum class OptionId {
  kFormat,
  kStretch,
  kRender,
  kThreshold,
  kInvert,
  kPlace,
  kOutputDir,
  kQuiet,
  kForce,
  kJson,
  kMidi,
  kWav,
  kTo,
  kNetwork,
  kLcd,
  kChannel,
  kHelp,
  kVersion,
};

// One row of the option table: its short letter ('\0' for none), its long
// name without the "--", the word for its value in the help (null for an
// option that takes none), the programs that take it, and its help.
struct OptionSpec {
  OptionId id;
  char short_name;
  const char* long_name;
  const char* value_name;
  unsigned programs;
  const char* help;
};

// Every option of both programs, in the order the help lists them.
extern const OptionSpec kCommandOptions[];
extern const size_t kCommandOptionCount;

// What a command line asks for.
struct CommandLine {
  JobRequest settings;  // the path left empty
  RenderingChoice renderings;
  // The types -t asked for, in order, each once; a source is written as
  // each of these of its kind, or as its kind's own type when none is.
  std::vector<OutputType> outputs;
  int quiet = 0;
  int json = 0;
  int help = 0;
  int version = 0;
  std::vector<std::string> files;
};

// Reads `arguments` (without the program's own name) for `program`.
// Options and files may come in any order; short options may be run
// together ("-sq"), and one that takes a value takes the rest of its word
// or the next argument; long ones take it after "=" or as the next
// argument; "--" ends the options, and a lone "-" is a file. On Windows
// "/?" asks for the help too. Returns 1, or 0 with the reason, for a
// "usage error" line, in `error`. Whether there are files to convert is the
// caller's matter.
int ParseCommandLine(CommandProgram program,
                     const std::vector<std::string>& arguments,
                     CommandLine* line,
                     std::string* error);

// "usage: brassfinch-convert [-f auto|group|3210|startup] ... FILE...\n"
std::string UsageText(CommandProgram program);
// The usage line, what the program does and every option it takes, each
// with its help, then the exit statuses.
std::string HelpText(CommandProgram program);
// "brassfinch-convert 1.0.0\n"
std::string VersionText(CommandProgram program);
// The program's name as its messages begin: "brassfinch-convert".
const char* ProgramName(CommandProgram program);

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_CLI_COMMAND_OPTIONS_H_
