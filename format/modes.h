#pragma once
// The display modes, one row each: everything that tells one mode from
// another (its name, its screen, the road that draws it, the codes the
// display set-up is handed, its line and key in the dialogue's menu, its key
// in the studio and a few words that say what it looks like). The menu, the
// display set-up, the graphics library's modes, the command line, its help
// and completion and the studio all read this table, so a new mode is a row
// here and the road that draws it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "format/adapter_kind.h"
#include "format/ascii.h"
#include "format/driver_codes.h"
#include "format/screens.h"

namespace retroview {

// How a picture gets onto the screen: pixel by pixel as the rows are read
// (by the library's drivers, or on a fixed palette through the BIOS), or in
// two passes with a palette taken from the picture first.
// Text modes are a road of their own: each cell's glyph and colours chosen
// from a cell's height of rows.
enum class Road : uint8_t { direct, palette16, palette256, fixed, text };

struct ModeFacts {
  std::string_view name;  // on the command line; a popularity mode has its screen's name
  Screen screen;
  Road road;
  int16_t driver_code;  // the pair handed to the display set-up
  int16_t mode_code;
  int16_t library_driver;           // the library's driver that sets the screen, or kNoLibraryDriver
  char key = 0;                     // in the dialogue's menu ('1' .. '7'); 0: the menu does not offer it
  std::string_view menu_line = {};  // the menu's line for it, as the dialogue prints it; empty: none
  char studio_key;                  // the key that shows it in the studio's window
  std::string_view looks;           // for help texts and the contact sheet
  uint16_t bios_mode = 0;           // the BIOS (or VESA) mode the display set-up sets; 0: the library sets it
  int16_t color_select = -1;        // the CGA colour select register's palette bits; -1: none
  // The adapter whose richest mode this is, the one a newcomer sees first on
  // it; none for every other mode.
  AdapterKind richest_of = AdapterKind::none;
};

// The system's own code of the modes set through the BIOS beside the 256
// colours of 320x200. Their mode code is the BIOS mode number, plus 100h
// times the variant for the palettes of one mode.
inline constexpr int16_t kBiosModeCode = 20;

inline constexpr std::array<ModeFacts, 21> kModes = {{
    {.name = "hercules",
     .screen = Screen::hercules,
     .road = Road::direct,
     .driver_code = kHercMonoDriver,
     .mode_code = 0,
     .library_driver = kHercMonoDriver,
     .key = '1',
     .menu_line = "(1) - Hercules  720x348    2 Farben",
     .studio_key = '1',
     .looks = "black and white",
     .richest_of = AdapterKind::hercules},
    {.name = "cga",
     .screen = Screen::cga,
     .road = Road::direct,
     .driver_code = kCgaDriver,
     .mode_code = 4,
     .library_driver = kCgaDriver,
     .key = '2',
     .menu_line = "(2) - CGA       640x200    2 Farben",
     .studio_key = '2',
     .looks = "black and white",
     .richest_of = AdapterKind::cga},
    {.name = "ega",
     .screen = Screen::ega,
     .road = Road::palette16,
     .driver_code = EgaPopularCode,
     .mode_code = 1,
     .library_driver = kEgaDriver,
     .key = '3',
     .menu_line = "(3) - EGA       640x350   16 Farben    #1",
     .studio_key = '3',
     .looks = "16 colours from the picture",
     .richest_of = AdapterKind::ega},
    {.name = "ega-stripes",
     .screen = Screen::ega,
     .road = Road::direct,
     .driver_code = kEgaDriver,
     .mode_code = 1,
     .library_driver = kEgaDriver,
     .key = '4',
     .menu_line = "(4) - EGA       640x350   16 Farben    #2",
     .studio_key = '4',
     .looks = "fixed red/green/blue stripes"},
    {.name = "vga",
     .screen = Screen::vga,
     .road = Road::palette16,
     .driver_code = VgaPopularCode,
     .mode_code = 2,
     .library_driver = kVgaDriver,
     .key = '5',
     .menu_line = "(5) - VGA       640x480   16 Farben    #1",
     .studio_key = '5',
     .looks = "16 colours from the picture"},
    {.name = "vga-stripes",
     .screen = Screen::vga,
     .road = Road::direct,
     .driver_code = kVgaDriver,
     .mode_code = 2,
     .library_driver = kVgaDriver,
     .key = '6',
     .menu_line = "(6) - VGA       640x480   16 Farben    #2",
     .studio_key = '6',
     .looks = "fixed red/green/blue stripes"},
    {.name = "vga256",
     .screen = Screen::vga256,
     .road = Road::palette256,
     .driver_code = Vga256Code,
     .mode_code = 0,
     .library_driver = kNoLibraryDriver,
     .key = '7',
     .menu_line = "(7) - VGA       320x200  256 Farben",
     .studio_key = '7',
     .looks = "256 colours from the picture",
     .bios_mode = 0x13,
     .richest_of = AdapterKind::vga},
    // The command line's and the studio's modes beyond the menu's seven.
    {.name = "cga4",
     .screen = Screen::cga320,
     .road = Road::fixed,
     .driver_code = kBiosModeCode,
     .mode_code = 0x04,
     .library_driver = kNoLibraryDriver,
     .studio_key = '8',
     .looks = "bright cyan, magenta, white",
     .bios_mode = 0x04,
     .color_select = 0x30},
    {.name = "cga4-low",
     .screen = Screen::cga320,
     .road = Road::fixed,
     .driver_code = kBiosModeCode,
     .mode_code = 0x0104,
     .library_driver = kNoLibraryDriver,
     .studio_key = 'l',
     .looks = "dim cyan, magenta, grey",
     .bios_mode = 0x04,
     .color_select = 0x20},
    {.name = "cga4-warm",
     .screen = Screen::cga320,
     .road = Road::fixed,
     .driver_code = kBiosModeCode,
     .mode_code = 0x0204,
     .library_driver = kNoLibraryDriver,
     .studio_key = 'w',
     .looks = "bright green, red, yellow",
     .bios_mode = 0x04,
     .color_select = 0x10},
    {.name = "cga4-warm-low",
     .screen = Screen::cga320,
     .road = Road::fixed,
     .driver_code = kBiosModeCode,
     .mode_code = 0x0304,
     .library_driver = kNoLibraryDriver,
     .studio_key = 'b',
     .looks = "dim green, red, brown",
     .bios_mode = 0x04,
     .color_select = 0x00},
    {.name = "cga4-alt",
     .screen = Screen::cga320,
     .road = Road::fixed,
     .driver_code = kBiosModeCode,
     .mode_code = 0x05,
     .library_driver = kNoLibraryDriver,
     .studio_key = 'a',
     .looks = "bright cyan, red, white",
     .bios_mode = 0x05,
     .color_select = 0x30},
    {.name = "cga4-alt-low",
     .screen = Screen::cga320,
     .road = Road::fixed,
     .driver_code = kBiosModeCode,
     .mode_code = 0x0105,
     .library_driver = kNoLibraryDriver,
     .studio_key = 'r',
     .looks = "dim cyan, red, grey",
     .bios_mode = 0x05,
     .color_select = 0x20},
    {.name = "ega320",
     .screen = Screen::ega320,
     .road = Road::fixed,
     .driver_code = kBiosModeCode,
     .mode_code = 0x0D,
     .library_driver = kNoLibraryDriver,
     .studio_key = '9',
     .looks = "the 16 RGBI colours",
     .bios_mode = 0x0D},
    {.name = "ega640x200",
     .screen = Screen::ega640x200,
     .road = Road::fixed,
     .driver_code = kBiosModeCode,
     .mode_code = 0x0E,
     .library_driver = kNoLibraryDriver,
     .studio_key = 'e',
     .looks = "the 16 RGBI colours",
     .bios_mode = 0x0E},
    {.name = "svga",
     .screen = Screen::svga,
     .road = Road::palette256,
     .driver_code = kBiosModeCode,
     .mode_code = 0x101,
     .library_driver = kNoLibraryDriver,
     .studio_key = '0',
     .looks = "256 colours from the picture",
     .bios_mode = 0x101},
    // The text modes, in cells of the adapter's font (their mode numbers the
    // machine's own: see pc/hardware/video_mode.h).
    {.name = "vga-text",
     .screen = Screen::vga_text,
     .road = Road::text,
     .driver_code = kBiosModeCode,
     .mode_code = 0x84,
     .library_driver = kNoLibraryDriver,
     .studio_key = 't',
     .looks = "80x25 text, 9x16 cells",
     .bios_mode = 0x84},
    {.name = "vga-text50",
     .screen = Screen::vga_text,
     .road = Road::text,
     .driver_code = kBiosModeCode,
     .mode_code = 0x85,
     .library_driver = kNoLibraryDriver,
     .studio_key = 'y',
     .looks = "80x50 text, 9x8 cells",
     .bios_mode = 0x85},
    {.name = "ega-text",
     .screen = Screen::ega,
     .road = Road::text,
     .driver_code = kBiosModeCode,
     .mode_code = 0x83,
     .library_driver = kNoLibraryDriver,
     .studio_key = 'g',
     .looks = "80x25 text, 8x14 cells",
     .bios_mode = 0x83},
    {.name = "cga-text",
     .screen = Screen::cga_text,
     .road = Road::text,
     .driver_code = kBiosModeCode,
     .mode_code = 0x82,
     .library_driver = kNoLibraryDriver,
     .studio_key = 'h',
     .looks = "80x25 text, 8x8 cells",
     .bios_mode = 0x82},
    {.name = "cga-text40",
     .screen = Screen::cga_text40,
     .road = Road::text,
     .driver_code = kBiosModeCode,
     .mode_code = 0x81,
     .library_driver = kNoLibraryDriver,
     .studio_key = 'j',
     .looks = "40x25 text, 8x8 cells",
     .bios_mode = 0x81},
}};

constexpr size_t IndexOfMode(const ModeFacts& mode) { return static_cast<size_t>(&mode - kModes.data()); }

// The richest mode of the adapter, or nullptr for none.
constexpr const ModeFacts* RichestModeOf(AdapterKind adapter) {
  if (adapter == AdapterKind::none) return nullptr;
  for (const ModeFacts& mode : kModes)
    if (mode.richest_of == adapter) return &mode;
  return nullptr;
}

// The mode of a menu key, or nullptr.
constexpr const ModeFacts* ModeOfKey(char key) {
  if (key == 0) return nullptr;
  for (const ModeFacts& mode : kModes)
    if (mode.key == key) return &mode;
  return nullptr;
}

// The mode of a studio key, or nullptr.
constexpr const ModeFacts* ModeOfStudioKey(char key) {
  if (key == 0) return nullptr;
  for (const ModeFacts& mode : kModes)
    if (mode.studio_key == key) return &mode;
  return nullptr;
}

// The mode whose codes these are, or nullptr (detection's own pairs).
constexpr const ModeFacts* ModeOfCodes(int16_t driver_code, int16_t mode_code) {
  for (const ModeFacts& mode : kModes)
    if (mode.driver_code == driver_code && mode.mode_code == mode_code) return &mode;
  return nullptr;
}

// The studio's mode keys as the help names them: the digits first, runs of
// them as "1-9", then the letters, in keyboard order.
inline std::string StudioModeKeys() {
  std::string keys;
  const auto has = [](char key) { return ModeOfStudioKey(key) != nullptr; };
  for (char key = '1'; key <= '9'; ++key) {
    if (!has(key)) continue;
    char last = key;
    while (last < '9' && has(static_cast<char>(last + 1))) ++last;
    if (!keys.empty()) keys += ", ";
    keys += key;
    if (last > key) {
      keys += '-';
      keys += last;
    }
    key = last;
  }
  for (const char key : std::string_view("0abcdefghijklmnopqrstuvwxyz")) {
    if (!has(key)) continue;
    if (!keys.empty()) keys += ", ";
    keys += key;
  }
  return keys;
}

// The mode of a name (in any case) or of its key (the menu's, or the
// studio's for the modes the menu does not offer), or nullptr.
constexpr const ModeFacts* FindMode(std::string_view name_or_key) {
  if (name_or_key.size() == 1) {
    if (const ModeFacts* mode = ModeOfKey(name_or_key[0])) return mode;
    if (const ModeFacts* mode = ModeOfStudioKey(name_or_key[0])) return mode;
  }
  for (const ModeFacts& mode : kModes)
    if (SameNameIgnoringCase(mode.name, name_or_key)) return &mode;
  return nullptr;
}

}  // namespace retroview
