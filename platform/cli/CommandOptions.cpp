/*
 * Turns the words of a command line into a CommandLine and writes the usage, help and version
 * texts. A table of options, each marked with the programs that accept it, drives both halves:
 * ParseCommandLine looks words up in it, and HelpText prints it. ParseCommandLine sorts words into
 * files and options, ReadOption finds the option and its value, and ApplyOption checks the value
 * and stores the setting. Functions that can refuse input return 1 or 0, and what earlier words
 * set stays in the CommandLine after a refusal.
 */
#include "platform/cli/CommandOptions.h"

#include "BrassfinchVersion.h"

#include <algorithm>
#include <string>

namespace brassfinch {
namespace {

// OptionSpec::programs is a set of bits tested with &, so an option marked with both is found for
// either program.
constexpr unsigned kBoth = kConverterProgram | kWindowProgram;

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

// The words --render and --place take.
const struct {
  const char* word;
  RenderMode mode;
} kRenderModes[] = {
    {"threshold", RenderMode::kThreshold},
    {"floyd", RenderMode::kFloyd},
    {"atkinson", RenderMode::kAtkinson},
    {"ordered", RenderMode::kOrdered},
};
const struct {
  const char* word;
  Placement placement;
} kPlacements[] = {
    {"stretch", Placement::kStretch},
    {"fit", Placement::kFit},
    {"fill", Placement::kFill},
};

// A whole number from 0 to 1020, in decimal digits only.
int ParseLevel(const std::string& value, uint32_t* level) {
  // Four digits at most keep the number at 9999 or below, so the sum cannot overflow. Leading
  // zeros count as digits: "0306" gives 306, while "00306" is refused. On any refusal `level`
  // keeps its value.
  if (value.empty() || value.size() > 4)
    return 0;
  uint32_t number = 0;
  for (const char c : value) {
    if (c < '0' || c > '9')
      return 0;
    number = number * 10 + static_cast<uint32_t>(c - '0');
  }
  if (number > kMaxLevel)
    return 0;
  *level = number;
  return 1;
}

// The names -t takes, for its error line: "vkt, otb, ... or wav".
std::string OutputTypeNames() {
  std::string names;
  const auto table = OutputTypeTable();
  for (size_t i = 0; i < table.size(); ++i) {
    // The separator goes before each name but the first, and is " or " before the last, so three
    // names a, b, c give "a, b or c" and a single name stands alone.
    if (i > 0)
      names += i + 1 == table.size() ? " or " : ", ";
    names += table[i].name;
  }
  return names;
}

// An option of the other program is skipped like one that does not exist, so the window program
// reports -q as unknown. The result points into the constant table, or is null.
const OptionSpec* FindShort(CommandProgram program, char letter) {
  for (size_t i = 0; i < kCommandOptionCount; ++i) {
    const OptionSpec& option = kCommandOptions[i];
    if ((option.programs & program) && option.short_name == letter)
      return &option;
  }
  return nullptr;
}

// `name` comes without its dashes and must match in full: "output" does not find "output-dir".
const OptionSpec* FindLong(CommandProgram program, const std::string& name) {
  for (size_t i = 0; i < kCommandOptionCount; ++i) {
    const OptionSpec& option = kCommandOptions[i];
    if ((option.programs & program) && name == option.long_name)
      return &option;
  }
  return nullptr;
}

// What an option means: the one place that says what each sets. Returns 1,
// or 0 with the reason in `error`.
int ApplyOption(const OptionSpec& option,
                const std::string& value,
                CommandLine* line,
                std::string* error) {
  // Flags arrive with an empty value. An option given twice simply sets its field again, so the
  // last value wins, except for -t, which collects its types.
  switch (option.id) {
    case OptionId::kFormat:
      // Words match exactly, case included. The error text and the help table spell the same words
      // out by hand, so a new entry in kFormats, kRenderModes or kPlacements has to be added there
      // too.
      for (const auto& format : kFormats) {
        if (value == format.word) {
          line->settings.choice = format.choice;
          return 1;
        }
      }
      *error = "bad format '" + value + "' (auto, group, 3210 or startup)";
      return 0;
    case OptionId::kStretch:
      line->settings.stretch = 1;
      return 1;
    case OptionId::kRender:
      for (const auto& mode : kRenderModes) {
        if (value == mode.word) {
          line->settings.render.mode = mode.mode;
          return 1;
        }
      }
      *error = "bad rendering '" + value +
               "' (threshold, floyd, atkinson or ordered)";
      return 0;
    case OptionId::kThreshold:
      if (ParseLevel(value, &line->settings.render.threshold))
        return 1;
      *error = "bad threshold '" + value + "' (a level from 0 to 1020)";
      return 0;
    case OptionId::kInvert:
      line->settings.render.invert = true;
      return 1;
    case OptionId::kPlace:
      for (const auto& place : kPlacements) {
        if (value == place.word) {
          line->settings.render.placement = place.placement;
          return 1;
        }
      }
      *error = "bad placement '" + value + "' (stretch, fit or fill)";
      return 0;
    case OptionId::kOutputDir:
      line->settings.output_folder = value;
      return 1;
    case OptionId::kQuiet:
      line->quiet = 1;
      return 1;
    case OptionId::kForce:
      line->settings.force = 1;
      return 1;
    case OptionId::kJson:
      line->json = 1;
      return 1;
    case OptionId::kMidi:
      line->renderings.midi = 1;
      return 1;
    case OptionId::kWav:
      line->renderings.wav = 1;
      return 1;
    case OptionId::kTo: {
      const OutputTypeRow* row = FindOutputType(value);
      // Finding a row is not enough: a value that is empty or begins with a dot is refused even if
      // the lookup accepts it. The emptiness test comes before value[0] is looked at.
      if (!row || value.empty() || value[0] == '.') {
        *error = "bad type '" + value + "' (" + OutputTypeNames() + ")";
        return 0;
      }
      // Each type is kept once, in the order first named: "-t otb -t png -t otb" leaves otb, png.
      if (std::find(line->outputs.begin(), line->outputs.end(), row->type) ==
          line->outputs.end())
        line->outputs.push_back(row->type);
      return 1;
    }
    case OptionId::kNetwork: {
      // Parsed into a local first, so that a bad code leaves the network setting as it was.
      NetworkCode code;
      if (!ParseNetworkCode(value, &code)) {
        *error = "bad network code '" + value + "' (MCC-MNC, as 244-05)";
        return 0;
      }
      line->settings.output_settings.network = code;
      return 1;
    }
    case OptionId::kLcd:
      line->settings.output_settings.lcd = true;
      return 1;
    case OptionId::kChannel: {
      // Only one or two digits reach std::stoi, which therefore cannot throw. Anything else
      // becomes 0 and fails the range test below along with a typed 0, so "x", "" and "17" all
      // give the same error, while "07" is channel 7.
      const bool digits = !value.empty() && value.size() <= 2 &&
                          std::all_of(value.begin(), value.end(), [](char c) {
                            return c >= '0' && c <= '9';
                          });
      const int channel = digits ? std::stoi(value) : 0;
      if (channel < 1 || channel > 16) {
        *error = "bad channel '" + value + "' (1 to 16)";
        return 0;
      }
      line->settings.midi_channel = channel;
      return 1;
    }
    case OptionId::kHelp:
      // Only noted here: parsing goes on, so a bad option after --help still makes the command
      // line fail.
      line->help = 1;
      return 1;
    case OptionId::kVersion:
      line->version = 1;
      return 1;
  }
  // Every case above returns, so only an id without a case gets here; it is accepted and sets
  // nothing.
  return 1;
}

// One option word and what follows it. `at` indexes the argument and is
// moved past a value taken from the next one. Returns 1, or 0 with the
// reason in `error`.
int ReadOption(CommandProgram program,
               const std::vector<std::string>& arguments,
               size_t* at,
               CommandLine* line,
               std::string* error) {
  // The caller has made sure that the word starts with '-' and has at least two characters. The
  // reference stays on this word even after next_value moves `at`, so error messages can still
  // quote it.
  const std::string& argument = arguments[*at];
  // The option's value when the next argument gives it.
  auto next_value = [&](const std::string& shown, std::string* value) {
    // The next argument is taken whatever it looks like: in "-o --json", "--json" is the folder
    // and not an option. Moving `at` onto it lets the caller's loop step past it.
    if (*at + 1 >= arguments.size()) {
      *error = "option '" + shown + "' needs a value";
      return 0;
    }
    *value = arguments[++*at];
    return 1;
  };
  if (argument[1] == '-') {
    // The first '=' splits the word: "--to=otb" gives the name "--to", looked up as "to", and the
    // value "otb". Without one, find gives npos and substr takes the whole word.
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionSpec* option = FindLong(program, name.substr(2));
    if (!option) {
      *error = "unknown option '" + name + "'";
      return 0;
    }
    std::string value;
    if (!option->value_name) {
      // The test is for the '=' itself and not for a value after it, so "--quiet=" is refused as
      // well.
      if (equals != std::string::npos) {
        *error = "option '" + name + "' takes no value";
        return 0;
      }
    } else if (equals != std::string::npos) {
      // A value after '=' counts even when empty, so "--output-dir=" does not reach for the next
      // argument.
      value = argument.substr(equals + 1);
    } else if (!next_value(name, &value)) {
      return 0;
    }
    return ApplyOption(*option, value, line, error);
  }
  // Short options run together; one that takes a value ends the word.
  for (size_t i = 1; i < argument.size(); ++i) {
    const OptionSpec* option = FindShort(program, argument[i]);
    if (!option) {
      *error = "unknown option '-" + std::string(1, argument[i]) + "'";
      return 0;
    }
    std::string value;
    if (option->value_name) {
      // The rest of the word is the value, taken as it stands: "-qoout" sets quiet and then the
      // folder "out", and "-qo out" does the same with the next argument. An '=' is not dropped
      // here, so "-o=out" names the folder "=out".
      if (i + 1 < argument.size())
        value = argument.substr(i + 1);
      else if (!next_value(argument, &value))
        return 0;
      return ApplyOption(*option, value, line, error);
    }
    if (!ApplyOption(*option, value, line, error))
      return 0;
  }
  return 1;
}

}  // namespace

// clang-format off
const OptionSpec kCommandOptions[] = {
    {OptionId::kFormat, 'f', "format", "FORMAT", kBoth,
     "auto (the default), group, 3210 or startup"},
    {OptionId::kStretch, 's', "stretch", nullptr, kBoth,
     "stretch bitmaps to the size of the kind"},
    {OptionId::kRender, '\0', "render", "MODE", kConverterProgram,
     "threshold (the default), floyd, atkinson or ordered"},
    {OptionId::kThreshold, '\0', "threshold", "N", kConverterProgram,
     "pixels darker than N (R + 2G + B, 0-1020; 306) go black"},
    {OptionId::kInvert, '\0', "invert", nullptr, kConverterProgram,
     "swap black and background in pictures"},
    {OptionId::kPlace, '\0', "place", "PLACE", kConverterProgram,
     "with -s: stretch (the default), fit or fill"},
    {OptionId::kOutputDir, 'o', "output-dir", "DIR", kConverterProgram,
     "write the outputs into DIR, not beside the sources"},
    {OptionId::kQuiet, 'q', "quiet", nullptr, kConverterProgram,
     "print only the files that were not converted"},
    {OptionId::kForce, '\0', "force", nullptr, kConverterProgram,
     "let a tune that breaks off replace an existing output"},
    {OptionId::kJson, '\0', "json", nullptr, kConverterProgram,
     "print one JSON object per file, not a line of words"},
    {OptionId::kMidi, '\0', "midi", nullptr, kConverterProgram,
     "also write NAME.mid for each ringtone"},
    {OptionId::kWav, '\0', "wav", nullptr, kConverterProgram,
     "also write NAME.wav for each ringtone"},
    {OptionId::kTo, 't', "to", "TYPE", kConverterProgram,
     "write logos as TYPE: vkt (the default), otb, nol, ngg, nsl,\n"
     "                       png or bmp; tunes as dat (the default), txt,\n"
     "                       mid or wav; may be given more than once"},
    {OptionId::kNetwork, '\0', "network", "MCC-MNC", kConverterProgram,
     "the network code a .nol is written with (else the one a\n"
     "                       .nol source has, or 0-0)"},
    {OptionId::kLcd, '\0', "lcd", nullptr, kConverterProgram,
     "write .png and .bmp logos in the handset's green and black"},
    {OptionId::kChannel, '\0', "channel", "N", kConverterProgram,
     "take a MIDI file's melody from channel N, 1 to 16 (else\n"
     "                       the busiest channel but the drums')"},
    {OptionId::kHelp, '\0', "help", nullptr, kBoth, "print this and exit"},
    {OptionId::kVersion, '\0', "version", nullptr, kBoth,
     "print the version and exit"},
};
// clang-format on
const size_t kCommandOptionCount =
    sizeof kCommandOptions / sizeof *kCommandOptions;

// Files keep the order they were given in, and may stand between options. An empty file list is
// not refused here; the caller sees it in `line`.
int ParseCommandLine(CommandProgram program,
                     const std::vector<std::string>& arguments,
                     CommandLine* line,
                     std::string* error) {
  bool files_only = false;
  for (size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
#ifdef _WIN32
    if (!files_only && argument == "/?") {
      line->help = 1;
      continue;
    }
#endif
    // A lone "-" and an empty argument count as files, which also guarantees ReadOption its two
    // characters. After "--" every word is a file, even one that starts with a dash.
    if (files_only || argument.size() < 2 || argument[0] != '-') {
      line->files.push_back(argument);
    } else if (argument == "--") {
      files_only = true;
    } else if (!ReadOption(program, arguments, &at, line, error)) {
      return 0;
    }
  }
  return 1;
}

const char* ProgramName(CommandProgram program) {
  return program == kWindowProgram ? "brassfinch" : "brassfinch-convert";
}

// The options are written out by hand here, unlike in HelpText, so a change to kCommandOptions
// needs one here as well.
std::string UsageText(CommandProgram program) {
  std::string text = std::string("usage: ") + ProgramName(program) +
                     " [-f auto|group|3210|startup] [-s]";
  if (program == kConverterProgram)
    return text +
           " [--render MODE] [--threshold N] [--invert] [--place PLACE]"
           " [-o DIR] [-q] [--force] [--json] [--midi] [--wav] [-t TYPE]...\n"
           "       [--network MCC-MNC] [--lcd] [--channel N] FILE...\n";
  return text + " [FILE...]\n";
}

std::string HelpText(CommandProgram program) {
  std::string text = UsageText(program);
  if (program == kConverterProgram) {
    text +=
        "Converts handset logos to .vkt and ringtones to .dat, each file in\n"
        "turn, as the window converts a drop of them, or to the types -t\n"
        "names. Logos are read from .vkt, .otb, .nol, .ngg, .nsl, .bmp, .i61,\n"
        ".png, .gif and .jpg files; tunes from ringtone text (.txt, .rtx),\n"
        "raw streams and MIDI files (.mid, .midi).\n\n";
  } else {
    text +=
        "Opens the converter window. Files named here are converted at once,\n"
        "as one drop, with the settings given.\n\n";
  }
  for (size_t i = 0; i < kCommandOptionCount; ++i) {
    const OptionSpec& option = kCommandOptions[i];
    if (!(option.programs & program))
      continue;
    // Four spaces stand in for a missing "-x, ", so that the long names line up.
    std::string names = option.short_name
                            ? std::string("-") + option.short_name + ", "
                            : std::string("    ");
    names += std::string("--") + option.long_name;
    if (option.value_name)
      names += std::string(" ") + option.value_name;
    // Names are padded to 21 characters, which with the indent of two puts the help text at the
    // column where the table's continuation lines begin. "-o, --output-dir DIR" has 20 and gets
    // one space; "--network MCC-MNC" with its four leading spaces has 21 already, so it takes the
    // other branch and its text starts one column later.
    if (names.size() < 21)
      names.resize(21, ' ');
    else
      names += ' ';
    text += "  " + names + option.help + "\n";
  }
#ifdef _WIN32
  text += "  /?                   the same as --help\n";
#endif
  if (program == kConverterProgram) {
    text +=
        "\nExit status: 0 when every file was converted, 1 when any was not,\n"
        "2 for a usage error (nothing converted) or when standard output\n"
        "could not be written.\n";
  } else {
    text +=
        "\nExit status: 0 once the window is closed, 2 for a usage error.\n";
  }
  return text;
}

std::string VersionText(CommandProgram program) {
  // BRASSFINCH_VERSION has to be a string literal, since it is joined to its neighbours by the
  // compiler.
  return std::string(ProgramName(program)) + " " BRASSFINCH_VERSION "\n";
}

}  // namespace brassfinch
