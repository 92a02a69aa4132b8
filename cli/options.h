#pragma once
// The command line of the second front end: pictures named as arguments,
// shown in a window (the studio), drawn headless for a screenshot, or written
// as files.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/modes.h"
#include "io/option_parser.h"
#include "picture/convert.h"
#include "render/picture_look.h"
#include "show/draw_in_mode.h"
#include "show/export_screen.h"

namespace retroview {

// Whether the studio may run in the terminal, and with which pictures:
// auto asks the terminal when no window can be opened.
enum class TerminalWish { automatic, sixel, kitty, none };

struct CommandLine {
  std::vector<std::string> pictures;  // "-" is standard input
  // -m: the modes in the order given, each once (all and menu put in every
  // mode, or the seven of the dialogue's menu); empty: the richest mode of
  // the machine's adapter.
  std::vector<const ModeFacts*> modes;
  bool mode_group = false;  // all or menu among them (writing files only)
  int background = 0;       // colour 0 of CGA's four colours: 0..15, or kAutoBackground
  // The machine's settings, over the environment's.
  std::optional<std::string> adapter, monitor, scaling;
  std::optional<std::string> crt;   // --crt, --crt-curved: "on" or "curved", as RETROVIEW_CRT takes them
  std::optional<std::string> font;  // --font: a PSF font for the text modes of its height
  // --crt-size: the size of the files of -o --crt (0: 1600x1200, or the size
  // of --scale).
  int crt_width = 0, crt_height = 0;
  // Writing files instead of showing them.
  std::optional<std::string> output;   // -o: a folder, a file, or "-"
  int jobs = 0;                        // 0: one a core
  std::optional<ExportFormat> format;  // by the output's extension when not given
  int scale = 0;                       // --scale N: enlarged screens (0: at the mode's own size)
  std::vector<PaletteFile> palettes;   // --palette: a file of each beside each screen
  bool full_decoding = false;          // --full-decoding: never shrunk while decoded
  // The palette chosen for the picture and the period's ordered dither,
  // unless asked for otherwise (the dialogue's palette: --colors popular).
  PictureLook look = {PaletteRule::picked, Dither::ordered};
  Treatment treatment;  // --fit-light, --brightness, --contrast, --saturation, --gamma
  bool no_overwrite = false;
  bool force = false;
  bool pages = false;      // --pages: tall text art a screen a file
  bool recursive = false;  // -r: a folder's subfolders too
  bool help = false;
  bool version = false;
  bool studio = false;  // the studio window, also without a picture
  TerminalWish terminal = TerminalWish::automatic;
  std::optional<std::string> completion;  // --completion QUERY, asked by the shell's completion
};

// retroview's options, in the order the help lists them.
std::span<const Option<CommandLine>> CommandLineOptions();

// Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The folder of the sample pictures is the installation's, told by the caller.
std::string HelpText(std::string_view sample_folder);

}  // namespace retroview
