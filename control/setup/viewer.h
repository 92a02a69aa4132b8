#pragma once
// The viewer's own state for the whole run, passed to every part of it.
#include <cstdint>
#include <vector>

#include "display/graph.h"
#include "format/modes.h"
#include "image/rgb_file.h"
#include "pc/machine.h"
#include "render/palette/palette_stages.h"
#include "render/picture_look.h"

namespace retroview {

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
  int background = 0;     // colour 0 of CGA's four-colour modes, one of the sixteen RGBI colours
  int threads = 1;        // how many threads a road may draw with at once
  // An indexed picture's palette in the order of its colour numbers
  // (0xRRGGBB), which a palette chosen for the picture keeps where it can;
  // empty for others.
  std::vector<uint32_t> color_numbers;
  // Of one frame of an animation written as one file, an RGB file of its
  // frames (all, or a sample holding every colour they have up to one more
  // than any palette) that the colours are counted on instead of the
  // frame's own, so that every frame gets the same palette and the same
  // choice between its exact colours and a dither; empty for a picture
  // alone. Only for a frame whose bytes are in memory (image.bytes), as an
  // animation's always are: the two are swapped while the colours are
  // counted.
  MemoryFile palette_sample;
};

}  // namespace retroview
