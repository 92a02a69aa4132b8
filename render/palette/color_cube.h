#pragma once
// The colour cube: 32 x 32 x 32 signed 32-bit cells addressed by the cube
// indices (r, g, b), each 0..31. One run uses it twice: first as the
// histogram of the picture (filled with 0, then counted), then as the cache
// of nearest-palette-colour results (filled with -1, "not yet known").
//
// One contiguous table: the cells and the order in which they are visited
// (r outermost, b innermost) are those of the cube's three-level form, which
// existed only to keep every heap block within a 64 KB segment.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace retroview {

inline constexpr int kCubeLevels = 32;
inline constexpr size_t kCubeCells = size_t{kCubeLevels} * kCubeLevels * kCubeLevels;

struct ColorCube {
  std::unique_ptr<int32_t[]> cells;  // kCubeCells, b varying fastest
};

// The cell's place in the table; r, g and b are 0..31.
constexpr size_t CubeCellIndex(int r, int g, int b) {
  return static_cast<size_t>(r) << 10 | static_cast<size_t>(g) << 5 | static_cast<size_t>(b);
}

inline int32_t& CubeCell(ColorCube& cube, int r, int g, int b) { return cube.cells[CubeCellIndex(r, g, b)]; }
inline int32_t CubeCell(const ColorCube& cube, int r, int g, int b) { return cube.cells[CubeCellIndex(r, g, b)]; }

// Takes the cube's memory from the heap; false when there is none. The
// cells are not cleared.
[[nodiscard]] bool AllocateCubeCells(ColorCube& cube);

// Every cell := value.
void FillColorCube(ColorCube& cube, int32_t value);

}  // namespace retroview
