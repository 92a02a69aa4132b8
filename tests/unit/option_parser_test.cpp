// The option parser both tools share, on retroview's own table: the forms a
// value may be written in, what ends the options, and the one line that says
// what was wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"

namespace retroview {
namespace {

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

TEST(OptionParser, ValuesAreTakenInEveryFormAndOperandsKeepTheirOrder) {
  const struct {
    std::vector<std::string> arguments;
    std::string mode, output;
    int jobs, scale;
    std::vector<std::string> pictures;
  } cases[] = {
      {{"-m", "ega", "a.png"}, "ega", "", 0, 0, {"a.png"}},
      {{"-m3", "a.png"}, "ega", "", 0, 0, {"a.png"}},
      {{"--mode=vga", "a.png"}, "vga", "", 0, 0, {"a.png"}},
      {{"--mode", "vga-stripes", "a.png"}, "vga-stripes", "", 0, 0, {"a.png"}},
      {{"-oout/", "-j4", "a.png", "b.png"}, "", "out/", 4, 0, {"a.png", "b.png"}},
      {{"-o", "out/", "--jobs=2", "a.png"}, "", "out/", 2, 0, {"a.png"}},
      // A bare --scale is the factor pair; a number after it is its factor,
      // anything else after it is the next argument.
      {{"--scale", "a.png"}, "", "", 0, 1, {"a.png"}},
      {{"--scale", "3", "a.png"}, "", "", 0, 3, {"a.png"}},
      {{"--scale=2", "a.png"}, "", "", 0, 2, {"a.png"}},
      // "-" is standard input; after "--" everything is a picture.
      {{"-", "--", "-m", "--help"}, "", "", 0, 0, {"-", "-m", "--help"}},
      {{"a.png", "-m", "1", "b.png"}, "hercules", "", 0, 0, {"a.png", "b.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.modes.empty() ? "" : std::string(line.modes.front()->name), c.mode);
    EXPECT_LE(line.modes.size(), 1u);
    EXPECT_EQ(line.output.value_or(""), c.output);
    EXPECT_EQ(line.jobs, c.jobs);
    EXPECT_EQ(line.scale, c.scale);
    EXPECT_EQ(line.pictures, c.pictures);
  }
}

TEST(OptionParser, AFaultIsNamedWithTheOptionAsWritten) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--bogus", "a.png"}, "unknown option '--bogus'"},
      {{"-x", "a.png"}, "unknown option '-x'"},
      {{"-hv", "a.png"}, "unknown option '-hv'"},
      {{"--mode"}, "--mode needs a value"},
      {{"a.png", "-j"}, "-j needs a value"},
      {{"--force=yes", "a.png"}, "--force takes no value"},
      {{"--adapter=mda", "a.png"}, "--adapter: unknown value 'mda'; use vga, ega, cga, hercules, none"},
      {{"--palette", "png", "-o", "o/", "a.png"}, "--palette: unknown value 'png'; use gpl, hex, pal, act"},
      {{"-j", "0", "a.png"}, "-j: '0' is not a number from 1 to 256"},
      {{"--bad\x1b[2J", "a.png"}, "unknown option '--bad\\x1b[2J'"},
      // An option of one value given twice: one of the two would be lost.
      {{"--dither", "none", "--dither=ordered", "a.png"}, "--dither is given twice; it takes one value: give it once"},
      {{"-o", "a/", "--output", "b/", "a.png"},
       "--output is given twice (first as -o); it takes one value: give it once"},
      {{"--scale", "--scale", "2", "-o", "o/", "a.png"}, "--scale is given twice; it takes one value: give it once"},
      {{"-m", "1,,3", "a.png"}, "-m: '1,,3' has an empty item; separate them by one comma"},
      {{"-m", "1,vga,x", "a.png"},
       "unknown mode 'x'; the modes are 1 to 7 or hercules, cga, ega, ega-stripes, vga, vga-stripes, vga256, cga4, "
       "cga4-low, cga4-warm, cga4-warm-low, cga4-alt, cga4-alt-low, ega320, ega640x200, svga, vga-text, "
       "vga-text50, ega-text, cga-text, cga-text40, or all, or menu"},
      {{"--palette", "gpl,png", "-o", "o/", "a.png"}, "--palette: unknown value 'png'; use gpl, hex, pal, act"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    try {
      ParseCommandLine(c.arguments);
      ADD_FAILURE() << "taken";
    } catch (const UsageError& error) {
      EXPECT_EQ(error.message, c.message);
    }
  }
}

// -m and --palette take lists, and add to them when given again: each item
// once, in the order first given; all and menu put in their modes.
TEST(OptionParser, ModesAndPalettesAreListsThatARepeatAddsTo) {
  const auto names = [](const CommandLine& line) {
    std::vector<std::string> modes;
    for (const ModeFacts* mode : line.modes) modes.emplace_back(mode->name);
    return Joined(modes);
  };
  EXPECT_EQ(names(ParseCommandLine({"-m", "1,3,cga4", "a.png"})), "hercules ega cga4");
  EXPECT_EQ(names(ParseCommandLine({"-m", "1", "-m", "7", "--mode=1,ega", "a.png"})), "hercules vga256 ega");
  EXPECT_EQ(names(ParseCommandLine({"-m", "svga,menu", "-o", "o/", "a.png"})),
            "svga hercules cga ega ega-stripes vga vga-stripes vga256");
  EXPECT_EQ(ParseCommandLine({"-m", "all,1", "-o", "o/", "a.png"}).modes.size(), kModes.size());
  const CommandLine palettes =
      ParseCommandLine({"--palette", "gpl", "--palette=hex,gpl", "--palette", "act", "-o", "o/", "a.png"});
  EXPECT_EQ(palettes.palettes, (std::vector<PaletteFile>{PaletteFile::gpl, PaletteFile::hex, PaletteFile::act}));
}

// The shell's completion asks the program; the answers come from the same
// table as the parser.
TEST(OptionParser, CompletionAnswersFromTheTable) {
  const auto options = CommandLineOptions();
  const std::string all = CompletionWords(options, "options");
  for (const Option<CommandLine>& option : options) {
    SCOPED_TRACE(std::string(option.long_name));
    const bool listed = all.find("--" + std::string(option.long_name) + "\n") != std::string::npos;
    EXPECT_EQ(listed, !option.help.empty()) << "every option of the help, and only those";
  }
  EXPECT_EQ(CompletionWords(options, "--adapter"), "vga\nega\ncga\nhercules\nnone\n");
  EXPECT_EQ(CompletionWords(options, "-o"), "<files>\n");
  EXPECT_EQ(CompletionWords(options, "-j"), "<any>\n");
  EXPECT_EQ(CompletionWords(options, "--force"), "");
  EXPECT_EQ(CompletionWords(options, "a.png"), "");
  const std::string modes = CompletionWords(options, "--mode");
  for (const ModeFacts& mode : kModes) EXPECT_NE(modes.find(std::string(mode.name) + "\n"), std::string::npos);
}

}  // namespace
}  // namespace retroview
