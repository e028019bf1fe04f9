/*
 * Hands argument lists to ParseCommandLine and compares what comes back: the exact error text for
 * a refused line, or the settings, flags and files left in a CommandLine for one that is taken.
 * The program passed along with the arguments decides which options are known, so the same word
 * can be taken by the converter and refused by the window. Two of the tests walk tables of such
 * lines, with a fresh CommandLine for each row so that no row leans on another. The remaining one
 * holds the help text of both programs against the option table itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cli/CommandOptions.h"

namespace brassfinch {
namespace {

// Each row: a command line, the program reading it, and what it gives, or
// the error it is refused with.
TEST(CommandOptionsTest, OneTableForBothPrograms) {
  static const struct {
    const char* label;
    CommandProgram program;
    std::vector<std::string> arguments;
    const char* error;  // null when taken
    // Rows fill these by position, so a field added in the middle shifts the values of the rows
    // written out in full. The defaults let a refused row stop after its error, since nothing past
    // it is compared there.
    OutputChoice choice = OutputChoice::Auto;
    int stretch = 0;
    const char* folder = "";
    int quiet = 0, json = 0, midi = 0, help = 0;
    std::vector<std::string> files = {};
  } kCases[] = {
      {"files only",
       kConverterProgram,
       {"a.bmp", "b.txt"},
       nullptr,
       OutputChoice::Auto,
       0,
       "",
       0,
       0,
       0,
       0,
       {"a.bmp", "b.txt"}},
      {"short options run together, value in the word",
       kConverterProgram,
       {"-sqfstartup", "a.bmp"},
       nullptr,
       OutputChoice::StartupGraphic,
       1,
       "",
       1,
       0,
       0,
       0,
       {"a.bmp"}},
      {"value as the next argument",
       kConverterProgram,
       {"-o", "out", "-f", "3210", "a.bmp"},
       nullptr,
       OutputChoice::Logo3210,
       0,
       "out",
       0,
       0,
       0,
       0,
       {"a.bmp"}},
      {"long options, = and next",
       kConverterProgram,
       {"--format=group", "--output-dir", "o", "--json", "--midi", "x.txt"},
       nullptr,
       OutputChoice::GroupGraphic,
       0,
       "o",
       0,
       1,
       1,
       0,
       {"x.txt"}},
      {"-- ends the options, - is a file",
       kConverterProgram,
       {"-s", "--", "-f", "-"},
       nullptr,
       OutputChoice::Auto,
       1,
       "",
       0,
       0,
       0,
       0,
       {"-f", "-"}},
      {"the window takes -f and -s",
       kWindowProgram,
       {"a.bmp", "-f", "startup", "-s"},
       nullptr,
       OutputChoice::StartupGraphic,
       1,
       "",
       0,
       0,
       0,
       0,
       {"a.bmp"}},
      {"the window's help",
       kWindowProgram,
       {"--help"},
       nullptr,
       OutputChoice::Auto,
       0,
       "",
       0,
       0,
       0,
       1,
       {}},
      {"the window has no -o",
       kWindowProgram,
       {"-o", "out", "a.bmp"},
       "unknown option '-o'"},
      {"nor --json", kWindowProgram, {"--json"}, "unknown option '--json'"},
      {"bad format",
       kConverterProgram,
       {"-f", "big"},
       "bad format 'big' (auto, group, 3210 or startup)"},
      {"missing value",
       kConverterProgram,
       {"a.bmp", "--format"},
       "option '--format' needs a value"},
      {"missing value, short",
       kWindowProgram,
       {"-sf"},
       "option '-sf' needs a value"},
      {"flag with a value",
       kConverterProgram,
       {"--quiet=1"},
       "option '--quiet' takes no value"},
      {"unknown in a bundle",
       kConverterProgram,
       {"-sx"},
       "unknown option '-x'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    CommandLine line;
    // Neither 0 nor 1, so that a row without the quiet option shows the field was left untouched
    // rather than set to 0.
    line.quiet = -1;
    // Differs from every expected message, so a refusal that leaves the text unwritten fails the
    // comparison.
    std::string error = "unset";
    const int taken = ParseCommandLine(c.program, c.arguments, &line, &error);
    // For a refused line only the result and the message count; what the parser had already stored
    // in the line by then is not compared.
    if (c.error) {
      EXPECT_EQ(0, taken);
      EXPECT_EQ(c.error, error);
      continue;
    }
    // Ends the whole test, not just this row, and prints the parser's own message as the reason.
    ASSERT_EQ(1, taken) << error;
    EXPECT_EQ(c.choice, line.settings.choice);
    EXPECT_EQ(c.stretch, line.settings.stretch);
    EXPECT_EQ(c.folder, line.settings.output_folder);
    // "-sqfstartup" has q in its bundle and must give 1; "a.bmp b.txt" has none and must keep the
    // -1 set above.
    EXPECT_EQ(c.quiet ? 1 : -1, line.quiet);
    EXPECT_EQ(c.json, line.json);
    EXPECT_EQ(c.midi, line.renderings.midi);
    EXPECT_EQ(c.help, line.help);
    // Order counts too: from "-s -- -f -" the list must be "-f" and then "-", without the "--"
    // itself.
    EXPECT_EQ(c.files, line.files);
  }
}

// The help lists exactly the options the program takes.
TEST(CommandOptionsTest, HelpListsEachProgramsOptions) {
  const std::string converter = HelpText(kConverterProgram);
  const std::string window = HelpText(kWindowProgram);
  // A position of 0 means the text begins with the usage line. The space after the name matters
  // for the window, as "brassfinch" also begins the converter's name.
  EXPECT_EQ(0u, converter.find("usage: brassfinch-convert "));
  EXPECT_EQ(0u, window.find("usage: brassfinch "));
  // Walks the parser's table, so an option added there is checked here without a change to this
  // test.
  for (size_t i = 0; i < kCommandOptionCount; ++i) {
    const OptionSpec& spec = kCommandOptions[i];
    const std::string name = std::string("--") + spec.long_name;
    SCOPED_TRACE(name);
    // Works both ways: an option whose mask lacks a program's bit must be absent from that
    // program's help, not merely allowed to be.
    EXPECT_EQ((spec.programs & kConverterProgram) != 0,
              converter.find(name) != std::string::npos);
    EXPECT_EQ((spec.programs & kWindowProgram) != 0,
              window.find(name) != std::string::npos);
  }
}

}  // namespace
}  // namespace brassfinch

namespace brassfinch {
namespace {

TEST(CommandOptionsTest, PictureRenderingOptions) {
  static const struct {
    std::vector<std::string> arguments;
    const char* error;  // null when taken
    // The row with only "a.jpg" relies on all four defaults, so they also state what a line
    // without picture options must give.
    RenderMode mode = RenderMode::kThreshold;
    uint32_t threshold = kDefaultThreshold;
    bool invert = false;
    Placement placement = Placement::kStretch;
  } kCases[] = {
      {{"a.jpg"}, nullptr},
      {{"--render", "floyd", "a.jpg"}, nullptr, RenderMode::kFloyd},
      {{"--render=atkinson", "a.jpg"}, nullptr, RenderMode::kAtkinson},
      {{"--render", "ordered", "--invert", "a.jpg"},
       nullptr,
       RenderMode::kOrdered,
       kDefaultThreshold,
       true},
      {{"--threshold", "0", "a.jpg"}, nullptr, RenderMode::kThreshold, 0},
      {{"--threshold=1020", "a.jpg"}, nullptr, RenderMode::kThreshold, 1020},
      {{"-s", "--place", "fit", "a.jpg"},
       nullptr,
       RenderMode::kThreshold,
       kDefaultThreshold,
       false,
       Placement::kFit},
      {{"--place=fill", "a.jpg"},
       nullptr,
       RenderMode::kThreshold,
       kDefaultThreshold,
       false,
       Placement::kFill},
      {{"--render", "Floyd"},
       "bad rendering 'Floyd' (threshold, floyd, atkinson or ordered)"},
      {{"--threshold", "1021"},
       "bad threshold '1021' (a level from 0 to 1020)"},
      {{"--threshold", "3e2"}, "bad threshold '3e2' (a level from 0 to 1020)"},
      {{"--threshold", ""}, "bad threshold '' (a level from 0 to 1020)"},
      {{"--invert=yes"}, "option '--invert' takes no value"},
      {{"--place", "centre"}, "bad placement 'centre' (stretch, fit or fill)"},
      {{"--render"}, "option '--render' needs a value"},
  };
  for (const auto& c : kCases) {
    // Rows have no label of their own, so each needs at least one argument to be named by.
    SCOPED_TRACE(c.arguments[0]);
    CommandLine line;
    std::string error;
    const int taken =
        ParseCommandLine(kConverterProgram, c.arguments, &line, &error);
    if (c.error) {
      EXPECT_EQ(0, taken);
      EXPECT_EQ(c.error, error);
      continue;
    }
    ASSERT_EQ(1, taken) << error;
    EXPECT_EQ(c.mode, line.settings.render.mode);
    // Compared whatever the mode: "--render floyd" must still leave the threshold at its default.
    EXPECT_EQ(c.threshold, line.settings.render.threshold);
    EXPECT_EQ(c.invert, line.settings.render.invert);
    EXPECT_EQ(c.placement, line.settings.render.placement);
  }
  // The window has no picture options on its command line.
  CommandLine line;
  std::string error;
  // The converter takes these same two words in the table above, so the refusal comes from the
  // program and not from the spelling.
  EXPECT_EQ(0, ParseCommandLine(kWindowProgram, {"--render", "floyd"}, &line,
                                &error));
}

}  // namespace
}  // namespace brassfinch
