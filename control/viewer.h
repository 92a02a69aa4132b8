#pragma once
// The viewer's own state for the whole run, passed to every part of it.
#include <cstdint>

#include "display/graph.h"
#include "format/modes.h"
#include "image/rgb_file.h"
#include "pc/machine.h"
#include "render/palette/palette_stages.h"
#include "render/picture_look.h"

namespace retroview {

// The system's own driver codes beside the library's driver numbers: the
// menu's popularity and 256-colour modes, which the library does not draw
// by itself.
inline constexpr int16_t Vga256Code = 19;
inline constexpr int16_t VgaPopularCode = 254;
inline constexpr int16_t EgaPopularCode = 255;

// What the menu (or detection, or the command line) chose: the pair the
// graphics library is handed, and the road that draws with it.
struct ModeChoice {
  int16_t DriverCode = 0;
  int16_t ModeCode = 0;
  Road road = Road::direct;
};

struct Viewer {
  explicit Viewer(Pc& machine) : pc(machine) {}
  Pc& pc;
  Graph graph;
  ModeChoice choice;
  PictureLook look;  // the dialogue's own rules unless the command line chose others
  ImageInput image;
  PaletteStages palette;  // the palette roads' cube, list and table
};

}  // namespace retroview
