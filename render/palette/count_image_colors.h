#pragma once
#include <cstdint>

#include "image/rgb_file.h"
#include "render/palette/color_cube.h"

namespace retroview {

// Reads every row of the open file (its header already read) and adds 1 to
// cell (R div divisor, G div divisor, B div divisor) for each pixel. The
// divisor is 8 (indices 0..31) or 64 (indices 0..3); it must keep the
// indices inside the cube, that is be at least 8. The file is left open
// after its last row.
void CountImageColors(Pc& pc, ImageInput& image, ColorCube& cube, int16_t divisor);

}  // namespace retroview
