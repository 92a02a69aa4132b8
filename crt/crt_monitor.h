#pragma once
// The monitors the adapters were sold with, one row each: a few plain
// numbers that say how the tube drew a screen (its lines and the beam that
// drew them, the phosphor mask, the glow, the dark glass, the phosphor's
// persistence), and which monitor showed which screen. The figures are the
// period's data sheets where they said them (line rates, dot pitch, the
// phosphor's type); the beam's and the glow's are chosen to look as those
// tubes looked.
#include <array>
#include <cstdint>
#include <string_view>

#include "format/screens.h"

namespace retroview {

// The mask in front of a colour tube's phosphor: round holes in triangles
// of three (shadow mask), slots in columns (slot mask), or vertical wires
// (aperture grille). Monochrome tubes have none.
enum class CrtMask : uint8_t { none, shadow, slot, grille };

struct CrtMonitor {
  std::string_view name;       // as the README names it
  std::string_view phosphor;   // the phosphor's type
  std::string_view line_rate;  // the horizontal rate it ran at, as its data sheet gave it
  // Screens of no more than 240 rows drawn twice a row (the VGA's 200-line
  // modes on its 31 kHz monitor: 400 lines).
  bool double_scan = false;
  // The beam's height as the standard deviation of its profile, in line
  // pitches, at black and at full light: a brighter beam is wider, so dark
  // lines show gaps between them that bright ones fill.
  float beam_dark = 0.3f;
  float beam_bright = 0.45f;
  // Its spread along the line, in pixels of a 640-wide screen: the spot is
  // the tube's, whatever the mode (a 320-wide screen's pixel is two of them).
  float beam_across = 0.3f;
  CrtMask mask = CrtMask::none;
  float dot_pitch_mm = 0;      // from one triad to the next across
  float picture_width_mm = 0;  // the picture's width on the glass
  float mask_depth = 0;        // how much of the light the mask takes between its openings, 0 .. 0.5
  float glow = 0;              // the share of light the glass scatters around (halation)
  float glow_lines = 0;        // how far it scatters, in lines (standard deviation)
  float black_level = 0;       // the unlit glass's light, linear
  // The phosphor's persistence: the time its light takes to fall to a tenth
  // once the beam has gone; 0 where it is gone within a frame.
  float persistence_ms = 0;
};

enum class CrtMonitorId : uint8_t { paper_white, amber, green, cga_color, ega_color, vga_color, multisync };

inline constexpr std::array<CrtMonitor, 7> kCrtMonitors = {{
    {.name = "monochrome display, paper white",
     .phosphor = "P4 (white, short persistence)",
     .line_rate = "18.4 kHz (Hercules), 15.7 kHz (CGA)",
     .beam_dark = 0.24f,
     .beam_bright = 0.40f,
     .beam_across = 0.25f,
     .glow = 0.10f,
     .glow_lines = 2.0f,
     .black_level = 0.004f},
    {.name = "monochrome display, amber",
     .phosphor = "P134 (amber, medium persistence)",
     .line_rate = "18.4 kHz (Hercules), 15.7 kHz (CGA)",
     .beam_dark = 0.24f,
     .beam_bright = 0.40f,
     .beam_across = 0.25f,
     .glow = 0.10f,
     .glow_lines = 2.0f,
     .black_level = 0.003f,
     .persistence_ms = 90},
    {.name = "monochrome display, green",
     .phosphor = "P39 (green, long persistence)",
     .line_rate = "18.4 kHz (Hercules), 15.7 kHz (CGA)",
     .beam_dark = 0.24f,
     .beam_bright = 0.40f,
     .beam_across = 0.25f,
     .glow = 0.10f,
     .glow_lines = 2.0f,
     .black_level = 0.003f,
     .persistence_ms = 180},
    {.name = "CGA colour monitor",
     .phosphor = "P22 (colour, short persistence)",
     .line_rate = "15.7 kHz, 200 lines at 60 Hz",
     .beam_dark = 0.20f,
     .beam_bright = 0.38f,
     .beam_across = 0.45f,
     .mask = CrtMask::slot,
     .dot_pitch_mm = 0.43f,
     .picture_width_mm = 240,
     .mask_depth = 0.45f,
     .glow = 0.06f,
     .glow_lines = 1.5f,
     .black_level = 0.002f},
    {.name = "EGA colour monitor",
     .phosphor = "P22 (colour, short persistence)",
     .line_rate = "21.85 kHz, 350 lines at 60 Hz",
     .beam_dark = 0.24f,
     .beam_bright = 0.40f,
     .beam_across = 0.40f,
     .mask = CrtMask::shadow,
     .dot_pitch_mm = 0.31f,
     .picture_width_mm = 240,
     .mask_depth = 0.40f,
     .glow = 0.05f,
     .glow_lines = 2.0f,
     .black_level = 0.002f},
    {.name = "VGA colour monitor",
     .phosphor = "P22 (colour, short persistence)",
     .line_rate = "31.5 kHz, 400 lines at 70 Hz, 480 at 60 Hz",
     .double_scan = true,
     .beam_dark = 0.30f,
     .beam_bright = 0.46f,
     .beam_across = 0.35f,
     .mask = CrtMask::shadow,
     .dot_pitch_mm = 0.28f,
     .picture_width_mm = 210,
     .mask_depth = 0.35f,
     .glow = 0.04f,
     .glow_lines = 2.5f,
     .black_level = 0.0015f},
    {.name = "multisync colour monitor",
     .phosphor = "P22 (colour, short persistence)",
     .line_rate = "31.5 to 48 kHz",
     .beam_dark = 0.34f,
     .beam_bright = 0.50f,
     .beam_across = 0.30f,
     .mask = CrtMask::grille,
     .dot_pitch_mm = 0.25f,
     .picture_width_mm = 260,
     .mask_depth = 0.35f,
     .glow = 0.04f,
     .glow_lines = 2.5f,
     .black_level = 0.0015f},
}};

constexpr const CrtMonitor& CrtMonitorOf(CrtMonitorId id) { return kCrtMonitors[static_cast<size_t>(id)]; }

// The phosphor of a monochrome display, as the tint of the two-colour modes says.
enum class CrtTint : uint8_t { white, amber, green };

// The monitor a screen was shown on, as the period's machines paired them:
// the Hercules card on the monochrome display (paper white, amber or green
// as the tint says); the CGA's and the EGA's 200-line modes on the CGA
// colour monitor, but CGA 640x200 on a monochrome display when tinted; EGA
// 640x350 on the EGA monitor; VGA 640x480 and 320x200 (double-scanned) on
// the VGA monitor; the VESA mode on a multisync.
constexpr CrtMonitorId CrtMonitorForScreen(Screen screen, CrtTint tint) {
  const CrtMonitorId monochrome = tint == CrtTint::amber   ? CrtMonitorId::amber
                                  : tint == CrtTint::green ? CrtMonitorId::green
                                                           : CrtMonitorId::paper_white;
  switch (screen) {
    case Screen::hercules:
      return monochrome;
    case Screen::cga:
      return tint == CrtTint::white ? CrtMonitorId::cga_color : monochrome;
    case Screen::cga320:
    case Screen::ega320:
    case Screen::ega640x200:
    case Screen::cga_text:
    case Screen::cga_text40:
      return CrtMonitorId::cga_color;
    case Screen::ega:
      return CrtMonitorId::ega_color;
    case Screen::vga:
    case Screen::vga256:
    case Screen::vga_text:
      return CrtMonitorId::vga_color;
    case Screen::svga:
      break;
  }
  return CrtMonitorId::multisync;
}

// The lines the monitor draws a screen of `rows` rows in.
constexpr int CrtVisibleLines(const CrtMonitor& monitor, int rows) {
  return monitor.double_scan && rows <= 240 ? 2 * rows : rows;
}

}  // namespace retroview
