#pragma once
// The viewer's own state for the whole run, passed to every part of it.
#include <cstdint>

#include "display/graph.h"
#include "image/rgb_file.h"
#include "pc/machine.h"

namespace retroview {

// The system's own driver codes beside the library's driver numbers.
inline constexpr int16_t Vga256Code = 19;
inline constexpr int16_t VgaPopularCode = 254;
inline constexpr int16_t EgaPopularCode = 255;

struct Viewer {
  explicit Viewer(Pc& machine) : pc(machine) {}
  Pc& pc;
  Graph graph;
  int16_t DriverCode = 0;
  int16_t ModeCode = 0;
  ImageInput image;
};

}  // namespace retroview
