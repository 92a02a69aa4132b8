#pragma once
// What the two palette roads share before they draw: the colour cube, the
// popularity list and the palette table, and the counting pass that fills
// them, made while the console is still in text mode.
#include <cstdint>

#include "control/viewer.h"
#include "render/palette/color_cube.h"
#include "render/palette/palette_table.h"
#include "render/palette/popular_list.h"

namespace retroview {

// Held by the road for its whole run.
struct PaletteRoad {
  ColorCube cube;
  PopularList popular;
  PaletteTable palette;
};

// Allocates the cube, opens the file (reporting form: a file that cannot be
// opened ends the run with the message and exit code 0), counts every pixel
// into the cube by `divisor`, closes the file, picks the popular cells, makes
// the palette table with `scale`, and empties the cube for use as the cache.
// Writes an empty line and "Analysiere das Bild ..." before counting, and an
// empty line after.
void AnalyseImage(Viewer& viewer, PaletteRoad& road, int16_t divisor, uint8_t scale);

}  // namespace retroview
