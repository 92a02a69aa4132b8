#pragma once
// The video modes the emulated adapter can be set to. The numbers are the
// video BIOS mode numbers where the BIOS has one; the Hercules card has none
// (it is programmed directly), so it gets a number outside the BIOS's range.
#include <array>
#include <cstdint>

#include "format/screens.h"

namespace retroview {

enum class VideoMode : uint8_t {
  text_80x25 = 0x03,
  cga_640x200 = 0x06,
  ega_640x350 = 0x10,
  vga_640x480 = 0x12,
  mcga_320x200 = 0x13,
  hercules_720x348 = 0x80,
};

struct GraphicsMode {
  VideoMode mode;
  Screen screen;
};

inline constexpr std::array<GraphicsMode, 5> kGraphicsModes = {{
    {VideoMode::hercules_720x348, Screen::hercules},
    {VideoMode::cga_640x200, Screen::cga},
    {VideoMode::ega_640x350, Screen::ega},
    {VideoMode::vga_640x480, Screen::vga},
    {VideoMode::mcga_320x200, Screen::vga256},
}};

// The screen of a graphics mode; nullptr for text mode.
constexpr const ScreenFacts* FindScreenOfMode(VideoMode mode) {
  for (const GraphicsMode& graphics : kGraphicsModes)
    if (graphics.mode == mode) return &FactsOf(graphics.screen);
  return nullptr;
}

constexpr VideoMode VideoModeOf(Screen screen) {
  for (const GraphicsMode& graphics : kGraphicsModes)
    if (graphics.screen == screen) return graphics.mode;
  return VideoMode::text_80x25;
}

}  // namespace retroview
