#pragma once
// The counting pass of the palette roads, one row at a time: each pixel adds
// 1 to cell (R div divisor, G div divisor, B div divisor) of the cube.
#include <array>
#include <cstdint>

#include "render/palette/color_cube.h"

namespace retroview {

// The cube index of every component value: three divisions a pixel become
// three look-ups.
using CubeIndexTable = std::array<uint8_t, 256>;

// The divisor is 8 (indices 0..31) or 64 (indices 0..3); it must keep the
// indices inside the cube, that is be at least 8.
constexpr CubeIndexTable MakeCubeIndexTable(int16_t divisor) {
  CubeIndexTable table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(v / divisor);
  return table;
}

// Counts `num_pixels` pixels of three bytes each.
inline void CountRowColors(ColorCube& cube, const CubeIndexTable& index, const uint8_t* rgb, int num_pixels) {
  for (int x = 0; x < num_pixels; ++x, rgb += 3) ++CubeCell(cube, index[rgb[0]], index[rgb[1]], index[rgb[2]]);
}

}  // namespace retroview
