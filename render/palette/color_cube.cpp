#include "render/palette/color_cube.h"

#include <algorithm>
#include <new>

#include "pc/hardware/run_error.h"

namespace retroview {

void AllocColorCube(Pc& pc, ColorCube& cube) {
  cube.cells.reset(new (std::nothrow) int32_t[kCubeCells]);
  if (cube.cells == nullptr) RaiseRunError(pc, DosError::heap_overflow, ErrorSite::cube_alloc);
}

void FillColorCube(ColorCube& cube, int32_t value) { std::fill_n(cube.cells.get(), kCubeCells, value); }

}  // namespace retroview
