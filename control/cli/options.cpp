/*
 * Turns the arguments into a CommandLine, or throws a UsageError that says what is wrong.
 * ParseCommandLine goes through them once from left to right, sorting them into pictures, options
 * with a value and flags; ApplyValue checks and stores the values. CheckCombinations runs last,
 * when everything is known, so the order of the options does not matter to it. HelpText builds the
 * help from the table of modes and fixed text.
 */
#include "control/cli/options.h"

#include <string_view>

#include "capture/screenshot.h"
#include "io/shown_text.h"

namespace retroview {
namespace {

// Digits only, so a sign or a space is refused. The limit of four digits keeps std::stoi within an
// int: "0012" passes, "-3" and "10000" do not.
bool IsNumber(std::string_view text) {
  if (text.empty() || text.size() > 4) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

int ParseCount(std::string_view option, std::string_view value, int least, int most) {
  // IsNumber has to come first, since std::stoi throws its own exceptions on text that is no
  // number. With the limits 1 to 256, "0" and "257" end in the UsageError, and "08" is taken as 8.
  if (!IsNumber(value) || std::stoi(std::string(value)) < least || std::stoi(std::string(value)) > most)
    throw UsageError{std::string(option) + ": '" + ShownText(value) + "' is not a number from " +
                     std::to_string(least) + " to " + std::to_string(most)};
  return std::stoi(std::string(value));
}

// The setting's value, checked against the words it takes.
std::string SettingValue(std::string_view option, std::string_view value,
                         std::initializer_list<std::string_view> words) {
  // The list grows while the words are compared, so it is complete just when none of them matched
  // and the message needs it.
  std::string listed;
  for (std::string_view word : words) {
    if (value == word) return std::string(value);
    listed += (listed.empty() ? "" : ", ") + std::string(word);
  }
  throw UsageError{std::string(option) + ": unknown value '" + ShownText(value) + "'; use " + listed};
}

std::string ModeNames() {
  std::string names;
  for (const ModeFacts& mode : kModes) names += (names.empty() ? "" : ", ") + std::string(mode.name);
  return names;
}

// Expects an option already recognised by the caller; an unknown one would change nothing. Each
// value overwrites the one before, so of a repeated option the last counts: -o a -o b writes to b.
void ApplyValue(CommandLine& line, std::string_view option, std::string_view value) {
  if (option == "-m" || option == "--mode") {
    if (value == "all") {
      // The two mode fields are set together, so that a later -m replaces an earlier one: "-m 5 -m
      // all" means all modes, "-m all -m 5" just mode 5.
      line.all_modes = true;
      line.mode = nullptr;
      return;
    }
    line.mode = FindMode(value);
    line.all_modes = false;
    if (line.mode == nullptr)
      throw UsageError{"unknown mode '" + ShownText(value) + "'; the modes are 1 to 7 or " + ModeNames() + ", or all"};
  } else if (option == "--adapter") {
    line.adapter = SettingValue(option, value, {"vga", "ega", "cga", "hercules", "none"});
  } else if (option == "--monitor") {
    line.monitor = SettingValue(option, value, {"white", "amber", "green"});
  } else if (option == "--scaling") {
    line.scaling = SettingValue(option, value, {"sharp", "integer"});
  } else if (option == "-o" || option == "--output") {
    if (value.empty()) throw UsageError{std::string(option) + " needs a file or folder name"};
    line.output = std::string(value);
  } else if (option == "-j" || option == "--jobs") {
    line.jobs = ParseCount(option, value, 1, 256);
  } else if (option == "--format") {
    const std::string format = SettingValue(option, value, {"png", "pcx", "vram"});
    // SettingValue has refused every other word, so what is neither png nor pcx must be vram. A
    // new format needs a word in that list and an arm here.
    line.format = format == "png" ? ExportFormat::png : format == "pcx" ? ExportFormat::pcx : ExportFormat::vram;
  } else if (option == "--scale") {
    line.scale = ParseCount(option, value, 1, kMaxScreenshotEnlargement);
  } else if (option == "--palette") {
    const std::string kind = SettingValue(option, value, {"gpl", "hex", "pal", "act"});
    line.palette = kind == "gpl"   ? PaletteFile::gpl
                   : kind == "hex" ? PaletteFile::hex
                   : kind == "pal" ? PaletteFile::pal
                                   : PaletteFile::act;
  }
}

// The options that must have a value. --scale is left out because its number is optional; listed
// here, a bare --scale would swallow the picture after it.
bool TakesValue(std::string_view option) {
  for (std::string_view name : {"-m", "--mode", "--adapter", "--monitor", "--scaling", "-o", "--output", "-j", "--jobs",
                                "--format", "--palette"})
    if (option == name) return true;
  return false;
}

// A name added here also needs its own branch in ParseCommandLine, where the last else takes
// whatever remains as --version.
bool IsFlag(std::string_view option) {
  for (std::string_view name : {"--no-overwrite", "--force", "--help", "-h", "--version", "--scale"})
    if (option == name) return true;
  return false;
}

void CheckCombinations(const CommandLine& line) {
  // Help and version need no picture and no sensible combination, so they skip the checks. Errors
  // found while reading the arguments have been thrown before this.
  if (line.help || line.version) return;
  if (line.pictures.empty()) throw UsageError{"no picture given"};
  if (!line.output) {
    if (line.all_modes) throw UsageError{"-m all writes files: give -o as well"};
    if (line.format) throw UsageError{"--format is for files written with -o"};
    if (line.palette != PaletteFile::none) throw UsageError{"--palette is for files written with -o"};
    if (line.no_overwrite || line.force) throw UsageError{"--no-overwrite and --force are for files written with -o"};
    // ParseCount takes no number below 1 for -j, so 0 can only mean that it was not given.
    if (line.jobs != 0) throw UsageError{"-j is for files written with -o"};
  }
  if (line.no_overwrite && line.force) throw UsageError{"--no-overwrite and --force cannot be used together"};
  int from_stdin = 0;
  // Standard input is used up by the first reading, so a second "-" would find nothing left. Only
  // pictures are counted; the "-" of -o is output.
  for (const std::string& picture : line.pictures) from_stdin += picture == "-" ? 1 : 0;
  if (from_stdin > 1) throw UsageError{"standard input ('-') can be read only once"};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options_ended = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is standard input, not an option. The test for an empty argument stands before
    // argument[0] and makes it a picture with an empty name.
    if (options_ended || argument == "-" || argument.empty() || argument[0] != '-') {
      line.pictures.push_back(argument);
      continue;
    }
    if (argument == "--") {
      // From here on a name that starts with a dash is a picture: "-- -m.png" opens the file
      // -m.png.
      options_ended = true;
      continue;
    }
    std::string option = argument;
    std::optional<std::string> value;
    // Only long options are split at "=", and at the first one: --output=a=b gives the value
    // "a=b".
    if (const size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string::npos) {
      option = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    } else if (argument.size() > 2 && argument[1] != '-' && TakesValue(argument.substr(0, 2))) {
      option = argument.substr(0, 2);  // -m5, -j4, -oout/
      value = argument.substr(2);
    }
    if (TakesValue(option)) {
      if (!value) {
        if (i + 1 >= arguments.size()) throw UsageError{option + " needs a value"};
        // The next argument is taken whatever it looks like, so "-o -" means standard output and
        // not a picture. Advancing i keeps the loop from reading it again.
        value = arguments[++i];
      }
      ApplyValue(line, option, *value);
    } else if (IsFlag(option)) {
      if (option == "--scale") {
        // A bare --scale is the factor pair itself; a number after it multiplies it.
        line.scale = 1;
        // The next argument belongs to --scale only if it is all digits: "--scale 3 a.png"
        // enlarges by 3, while "--scale a.png" leaves 1 and a.png is a picture. A picture named 3
        // can be given as ./3. A number out of range, such as 0, is an error and not a picture.
        if (value)
          ApplyValue(line, option, *value);
        else if (i + 1 < arguments.size() && IsNumber(arguments[i + 1]))
          ApplyValue(line, option, arguments[++i]);
      } else if (value) {
        throw UsageError{option + " takes no value"};
      } else if (option == "--no-overwrite") {
        line.no_overwrite = true;
      } else if (option == "--force") {
        line.force = true;
      } else if (option == "--help" || option == "-h") {
        line.help = true;
      } else {
        line.version = true;
      }
    } else {
      // Names the argument as it was typed, with any "=value" still on it.
      throw UsageError{"unknown option '" + ShownText(argument) + "'"};
    }
  }
  CheckCombinations(line);
  return line;
}

std::string HelpText(std::string_view sample_folder) {
  std::string modes;
  // One line a mode, from the same table that ModeNames reads, so a mode added there shows up in
  // both texts.
  for (const ModeFacts& mode : kModes) {
    const ScreenFacts& screen = FactsOf(mode.screen);
    std::string name(mode.name);
    // Pads the name to a column of 12 characters; a longer one would be cut off.
    name.resize(12, ' ');
    modes += "    " + std::string(1, mode.key) + "  " + name + std::string(screen.adapter) + " " +
             std::to_string(screen.width_px) + "x" + std::to_string(screen.height_px) + ", " + std::string(mode.looks) +
             "\n";
  }
  // The percentages under --scale follow from screen size and factors: EGA's 640x350 enlarged 3x4
  // is 1920x1400, a ratio of 1.371 against 1.333 for 4:3, so 2.9 % too wide. They have to be
  // worked out again if a factor pair changes, since this text is fixed, unlike the list of modes.
  return "Usage: retroview [OPTION]... PICTURE...\n"
         "       retroview                (no arguments: the German dialogue of the original)\n"
         "Shows pictures as the classic PC graphics adapters showed them.\n"
         "\n"
         "PICTURE is a PNG, a JPEG, a binary PPM/PGM or an RGB file, told apart by its\n"
         "first bytes; \"-\" reads standard input. A picture that is not an RGB file is\n"
         "fitted to the mode's screen, keeping its shape on the 4:3 tube, and centred\n"
         "on black; an RGB file is shown as it is.\n"
         "\n"
         "  -m, --mode MODE      the display mode, by key or name (default: the richest\n"
         "                       the machine's adapter has; vga256 on a VGA):\n" +
         modes +
         "                       a mode named after its screen takes its colours from\n"
         "                       the picture; -m all (with -o) writes every mode\n"
         "      --adapter A      the machine's graphics adapter: vga, ega, cga, hercules\n"
         "      --monitor M      the phosphor of the two-colour modes: white, amber, green\n"
         "      --scaling S      how the window enlarges: sharp (smooth to fit), integer\n"
         "                       (whole-number blocks only)\n"
         "  -o, --output OUT     write the screens instead of showing them: OUT is a\n"
         "                       folder (if it exists or ends in /) that gets\n"
         "                       NAME.MODE.png, or one file, or - for standard output\n"
         "  -j, --jobs N         pictures drawn at once (default: one a core)\n"
         "      --format F       png (default; indexed, palette in colour-number order),\n"
         "                       pcx, or vram (the adapter's memory as BLOAD files)\n"
         "      --scale [N]      PNG enlarged by whole factors so that viewers that ignore\n"
         "                       the pixel aspect show it nearly 4:3 (N times the factor\n"
         "                       pair: Hercules 2x3, CGA 2x5, EGA 3x4, VGA 1x1, VGA 256\n"
         "                       5x6; off 4:3 by Hercules 3.4 % too wide, CGA 4.0 %\n"
         "                       too narrow, EGA 2.9 % too wide, the VGA modes not at\n"
         "                       all; the pixel-aspect chunk gives the rest)\n"
         "      --palette P      a palette file beside each screen: gpl, hex, pal, act\n"
         "      --no-overwrite   skip outputs that exist\n"
         "      --force          replace read-only outputs\n"
         "  -h, --help           show this help and exit\n"
         "      --version        show the version and exit\n"
         "\n"
         "In the window: 1-7 switch the mode, Tab shows all modes side by side, Space\n"
         "shows the original while held, Left/Right the previous/next picture, S saves\n"
         "the screen, M the monitor tint, I whole-number scaling, F11 or Alt+Enter\n"
         "fullscreen, F1 or ? the keys, Esc or q ends.\n"
         "\n"
         "Settings (environment): RETROVIEW_ADAPTER, RETROVIEW_MONITOR,\n"
         "RETROVIEW_SCALING, RETROVIEW_DISPLAY (none: no window), RETROVIEW_SCREENSHOT\n"
         "(the screen shown last is written there as a PNG at the end) and\n"
         "RETROVIEW_SCREENSHOT_SCALE (1 to 8: that screenshot enlarged as --scale N).\n"
         "\n"
         "Exit status: 0 every picture shown or written, 1 any failed, 2 a bad command\n"
         "line.\n"
         "\n"
         "Sample pictures to try, a test card and a landscape for each screen, are in\n"
         "  " +
         std::string(sample_folder) +
         "\n"
         "(card640.rgb and scene640.rgb for modes 5 and 6, 320 for 7, ega for 3 and 4,\n"
         "cga for 2, herc for 1).\n"
         "\n"
         "Examples:\n"
         "  retroview photo.jpg\n"
         "  retroview -m ega photo.jpg other.png\n"
         "  retroview -o out/ -m all *.jpg\n";
}

}  // namespace retroview
