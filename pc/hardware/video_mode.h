#pragma once
// The video modes the emulated adapter can be set to. The numbers are the
// video BIOS mode numbers where the BIOS has one (the VESA BIOS extension's
// above 100h); the Hercules card has none (it is programmed directly), so it
// gets a number outside the BIOS's range.
#include <array>
#include <cstdint>

#include "format/screens.h"

namespace retroview {

enum class VideoMode : uint16_t {
  text_80x25 = 0x03,
  cga_320x200 = 0x04,      // four colours, the colour burst on
  cga_320x200_alt = 0x05,  // four colours, the colour burst off: the third palette
  cga_640x200 = 0x06,
  ega_320x200 = 0x0D,
  ega_640x200 = 0x0E,
  ega_640x350 = 0x10,
  vga_640x480 = 0x12,
  mcga_320x200 = 0x13,
  hercules_720x348 = 0x80,
  svga_640x480 = 0x101,  // VESA, 256 colours
  // The text modes a picture is shown in: the BIOS's modes 1 and 3, told
  // apart by the cells each adapter draws them in (mode 3 itself stays the
  // console's own text screen, which the terminal shows).
  text_cga_40x25 = 0x81,  // 8x8 cells, 320x200
  text_cga_80x25 = 0x82,  // 8x8 cells, 640x200
  text_ega_80x25 = 0x83,  // 8x14 cells, 640x350
  text_vga_80x25 = 0x84,  // 9x16 cells, 720x400
  text_vga_80x50 = 0x85,  // 9x8 cells, 720x400 (mode 3 with the 8-line font loaded)
};

struct GraphicsMode {
  VideoMode mode;
  Screen screen;
};

// The graphics modes first, so that a screen's mode is its graphics mode.
inline constexpr std::array<GraphicsMode, 15> kGraphicsModes = {{
    {VideoMode::hercules_720x348, Screen::hercules},
    {VideoMode::cga_640x200, Screen::cga},
    {VideoMode::ega_640x350, Screen::ega},
    {VideoMode::vga_640x480, Screen::vga},
    {VideoMode::mcga_320x200, Screen::vga256},
    {VideoMode::cga_320x200, Screen::cga320},
    {VideoMode::cga_320x200_alt, Screen::cga320},
    {VideoMode::ega_320x200, Screen::ega320},
    {VideoMode::ega_640x200, Screen::ega640x200},
    {VideoMode::svga_640x480, Screen::svga},
    {VideoMode::text_cga_40x25, Screen::cga_text40},
    {VideoMode::text_cga_80x25, Screen::cga_text},
    {VideoMode::text_ega_80x25, Screen::ega},
    {VideoMode::text_vga_80x25, Screen::vga_text},
    {VideoMode::text_vga_80x50, Screen::vga_text},
}};

// The EGA's 200-line modes drive a CGA-type monitor: four colour lines (red,
// green, blue, intensity), so a palette register's bit 4 is read as the
// intensity and bits 3 and 5 are not wired.
constexpr bool DrivesRgbiMonitor(VideoMode mode) {
  return mode == VideoMode::ega_320x200 || mode == VideoMode::ega_640x200 || mode == VideoMode::text_cga_40x25 ||
         mode == VideoMode::text_cga_80x25;
}

// A text mode's cells: how many, and the dots of each.
struct TextGeometry {
  VideoMode mode;
  int columns, rows;
  int cell_width, cell_height;
};

inline constexpr std::array<TextGeometry, 5> kTextGeometries = {{
    {VideoMode::text_cga_40x25, 40, 25, 8, 8},
    {VideoMode::text_cga_80x25, 80, 25, 8, 8},
    {VideoMode::text_ega_80x25, 80, 25, 8, 14},
    {VideoMode::text_vga_80x25, 80, 25, 9, 16},
    {VideoMode::text_vga_80x50, 80, 50, 9, 8},
}};

// The cells of a text mode a picture is shown in; nullptr for any other.
constexpr const TextGeometry* FindTextGeometry(VideoMode mode) {
  for (const TextGeometry& text : kTextGeometries)
    if (text.mode == mode) return &text;
  return nullptr;
}

constexpr bool IsCgaFourColorMode(VideoMode mode) {
  return mode == VideoMode::cga_320x200 || mode == VideoMode::cga_320x200_alt;
}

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
