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
  int16_t library_driver;      // the library's driver that sets the screen, or kNoLibraryDriver
  char key;                    // in the dialogue's menu ('1' .. '7'); 0: the menu does not offer it
  std::string_view menu_line;  // the menu's line for it, as the dialogue prints it
  char studio_key;             // the key that shows it in the studio's window
  std::string_view looks;      // for help texts and the contact sheet
  uint16_t bios_mode = 0;      // the BIOS (or VESA) mode the display set-up sets; 0: the library sets it
  int16_t color_select = -1;   // the CGA colour select register's palette bits; -1: none
};

// The system's own code of the modes set through the BIOS beside the 256
// colours of 320x200. Their mode code is the BIOS mode number, plus 100h
// times the variant for the palettes of one mode.
inline constexpr int16_t kBiosModeCode = 20;

inline constexpr std::array<ModeFacts, 21> kModes = {{
    {"hercules", Screen::hercules, Road::direct, kHercMonoDriver, 0, kHercMonoDriver, '1',
     "(1) - Hercules  720x348    2 Farben", '1', "black and white"},
    {"cga", Screen::cga, Road::direct, kCgaDriver, 4, kCgaDriver, '2', "(2) - CGA       640x200    2 Farben", '2',
     "black and white"},
    {"ega", Screen::ega, Road::palette16, EgaPopularCode, 1, kEgaDriver, '3',
     "(3) - EGA       640x350   16 Farben    #1", '3', "16 colours from the picture"},
    {"ega-stripes", Screen::ega, Road::direct, kEgaDriver, 1, kEgaDriver, '4',
     "(4) - EGA       640x350   16 Farben    #2", '4', "fixed red/green/blue stripes"},
    {"vga", Screen::vga, Road::palette16, VgaPopularCode, 2, kVgaDriver, '5',
     "(5) - VGA       640x480   16 Farben    #1", '5', "16 colours from the picture"},
    {"vga-stripes", Screen::vga, Road::direct, kVgaDriver, 2, kVgaDriver, '6',
     "(6) - VGA       640x480   16 Farben    #2", '6', "fixed red/green/blue stripes"},
    {"vga256", Screen::vga256, Road::palette256, Vga256Code, 0, kNoLibraryDriver, '7',
     "(7) - VGA       320x200  256 Farben", '7', "256 colours from the picture", 0x13},
    // The command line's and the studio's modes beyond the menu's seven.
    {"cga4", Screen::cga320, Road::fixed, kBiosModeCode, 0x04, kNoLibraryDriver, 0, "", '8',
     "bright cyan, magenta, white", 0x04, 0x30},
    {"cga4-low", Screen::cga320, Road::fixed, kBiosModeCode, 0x0104, kNoLibraryDriver, 0, "", 'l',
     "dim cyan, magenta, grey", 0x04, 0x20},
    {"cga4-warm", Screen::cga320, Road::fixed, kBiosModeCode, 0x0204, kNoLibraryDriver, 0, "", 'w',
     "bright green, red, yellow", 0x04, 0x10},
    {"cga4-warm-low", Screen::cga320, Road::fixed, kBiosModeCode, 0x0304, kNoLibraryDriver, 0, "", 'b',
     "dim green, red, brown", 0x04, 0x00},
    {"cga4-alt", Screen::cga320, Road::fixed, kBiosModeCode, 0x05, kNoLibraryDriver, 0, "", 'a',
     "bright cyan, red, white", 0x05, 0x30},
    {"cga4-alt-low", Screen::cga320, Road::fixed, kBiosModeCode, 0x0105, kNoLibraryDriver, 0, "", 'r',
     "dim cyan, red, grey", 0x05, 0x20},
    {"ega320", Screen::ega320, Road::fixed, kBiosModeCode, 0x0D, kNoLibraryDriver, 0, "", '9', "the 16 RGBI colours",
     0x0D},
    {"ega640x200", Screen::ega640x200, Road::fixed, kBiosModeCode, 0x0E, kNoLibraryDriver, 0, "", 'e',
     "the 16 RGBI colours", 0x0E},
    {"svga", Screen::svga, Road::palette256, kBiosModeCode, 0x101, kNoLibraryDriver, 0, "", '0',
     "256 colours from the picture", 0x101},
    // The text modes, in cells of the adapter's font (their mode numbers
    // the machine's own: see pc/hardware/video_mode.h).
    {"vga-text", Screen::vga_text, Road::text, kBiosModeCode, 0x84, kNoLibraryDriver, 0, "", 't',
     "80x25 text, 9x16 cells", 0x84},
    {"vga-text50", Screen::vga_text, Road::text, kBiosModeCode, 0x85, kNoLibraryDriver, 0, "", 'y',
     "80x50 text, 9x8 cells", 0x85},
    {"ega-text", Screen::ega, Road::text, kBiosModeCode, 0x83, kNoLibraryDriver, 0, "", 'g', "80x25 text, 8x14 cells",
     0x83},
    {"cga-text", Screen::cga_text, Road::text, kBiosModeCode, 0x82, kNoLibraryDriver, 0, "", 'h',
     "80x25 text, 8x8 cells", 0x82},
    {"cga-text40", Screen::cga_text40, Road::text, kBiosModeCode, 0x81, kNoLibraryDriver, 0, "", 'j',
     "40x25 text, 8x8 cells", 0x81},
}};

constexpr size_t IndexOfMode(const ModeFacts& mode) { return static_cast<size_t>(&mode - kModes.data()); }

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

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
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
