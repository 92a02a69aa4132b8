#pragma once
// The seven display modes of the menu: the key that chooses each, its name on
// the command line, its screen, the road that draws it, and a few words that
// say what it looks like, for help texts.
#include <array>
#include <cstdint>
#include <string_view>

#include "format/screens.h"

namespace retroview {

// How a picture gets onto the screen: pixel by pixel as the rows are read,
// or in two passes with a palette taken from the picture first.
enum class Road : uint8_t { direct, palette16, palette256 };

struct ModeFacts {
  char key;               // '1' .. '7' at the menu
  std::string_view name;  // a popularity mode has its screen's name
  Screen screen;
  Road road;
  std::string_view looks;  // for help texts
};

inline constexpr std::array<ModeFacts, 7> kModes = {{
    {'1', "hercules", Screen::hercules, Road::direct, "black and white, ordered dither"},
    {'2', "cga", Screen::cga, Road::direct, "black and white, ordered dither"},
    {'3', "ega", Screen::ega, Road::palette16, "16 colours from the picture"},
    {'4', "ega-stripes", Screen::ega, Road::direct, "fixed red/green/blue stripes"},
    {'5', "vga", Screen::vga, Road::palette16, "16 colours from the picture"},
    {'6', "vga-stripes", Screen::vga, Road::direct, "fixed red/green/blue stripes"},
    {'7', "vga256", Screen::vga256, Road::palette256, "256 colours from the picture"},
}};

// The mode of a menu key, or nullptr.
constexpr const ModeFacts* ModeOfKey(char key) {
  for (const ModeFacts& mode : kModes)
    if (mode.key == key) return &mode;
  return nullptr;
}

// The mode of a name or of its key written as a digit, or nullptr.
constexpr const ModeFacts* FindMode(std::string_view name_or_key) {
  if (name_or_key.size() == 1)
    if (const ModeFacts* mode = ModeOfKey(name_or_key[0])) return mode;
  for (const ModeFacts& mode : kModes)
    if (mode.name == name_or_key) return &mode;
  return nullptr;
}

}  // namespace retroview
