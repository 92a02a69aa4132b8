#pragma once
// What a palette road keeps for its whole run, the description of its grids,
// and the colour number it draws a pixel with.
#include <cstdint>
#include <optional>

#include "render/dither_matrix.h"
#include "render/palette/color_cube.h"
#include "render/palette/exact_palette.h"
#include "render/palette/met_colors.h"
#include "render/palette/nearest_color.h"
#include "render/palette/palette_dither.h"
#include "render/palette/palette_table.h"
#include "render/palette/picked_palette.h"
#include "render/palette/popular_list.h"

namespace retroview {

struct PaletteStages {
  ColorCube cube;
  PopularList popular;
  PaletteTable palette;
  PopularPoints points;  // the list's cells as the nearest-colour search reads them
  PickedPalette picked;  // the palette chosen for the picture, where the look asks for one
  MetColors met;         // the picture's colours, where their patterns are made ahead on several threads
  // Where the look chooses the palette and the picture has no more colours
  // than it holds: its own colours, drawn undithered (picked is then theirs).
  std::optional<ExactPalette> exact;
};

// The two grids of a palette road: the one it counts on, the one it draws on,
// and how many palette entries the drawing chooses from.
struct PaletteGrid {
  int16_t count_divisor;                   // counting: cube index = component div this
  uint8_t table_scale;                     // palette table value = cube index x this
  const DitherLevelTable* drawing_levels;  // drawing: the dithered level of a component
  int (*nearest)(const PopularPoints&, int r, int g, int b);
};

// The colour number of pixel (x, y): its components dithered to the drawing
// grid, then its cache cell, the nearest-colour search run the first time a
// dithered colour is met; every later pixel of that colour takes the index
// its cache cell keeps.
inline int PalettePixelColor(PaletteStages& stages, const PaletteGrid& grid, int x, int y, const uint8_t* rgb) {
  const auto& levels = (*grid.drawing_levels)[DitherThreshold(x, y)];
  const int r = levels[rgb[0]], g = levels[rgb[1]], b = levels[rgb[2]];
  int32_t& cell = CubeCell(stages.cube, r, g, b);
  if (cell < 0) [[unlikely]]
    cell = grid.nearest(stages.points, r, g, b);
  return cell;
}

}  // namespace retroview
