/*
 * Allocates and fills the cube's table; filling needs a successful allocation first.
 */
#include "render/palette/color_cube.h"

#include <algorithm>
#include <new>

namespace retroview {

bool AllocateCubeCells(ColorCube& cube) {
  // When memory runs out, nothrow new yields null instead of throwing.
  cube.cells.reset(new (std::nothrow) int32_t[kCubeCells]);
  return cube.cells != nullptr;
}

void FillColorCube(ColorCube& cube, int32_t value) { std::fill_n(cube.cells.get(), kCubeCells, value); }

}  // namespace retroview
