#pragma once
// The nearest-colour searches of the drawing pass. Each compares the dithered
// colour, in cube indices, with the cells of the popularity list (not the
// palette table), by squared distance; only a strictly smaller distance
// replaces the candidate, so a tie goes to the lower palette index. The index
// found is stored in the colour's cache cell, where every later pixel of the
// same dithered colour finds it.
#include <cstdint>

#include "render/palette/color_cube.h"
#include "render/palette/popular_list.h"

namespace retroview {

// All 256 entries; r, g, b 0..31.
void NearestColor256(const PopularList& list, ColorCube& cube, int16_t r, int16_t g, int16_t b);

// The first 16 entries only; r, g, b 0..3.
void NearestColor16(const PopularList& list, ColorCube& cube, int16_t r, int16_t g, int16_t b);

}  // namespace retroview
