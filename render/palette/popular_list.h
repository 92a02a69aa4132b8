#pragma once
// The popularity list: the 256 most frequent cells of the histogram, in order
// of falling count; among equal counts the cell met first in the cube's
// visiting order (lower r, then g, then b) stands first. Entries no cell
// filled have count 0 and cell (0, 0, 0).
#include <array>
#include <cstdint>

#include "render/palette/color_cube.h"

namespace retroview {

inline constexpr int kPopularEntries = 256;

struct CubeIndices {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const CubeIndices&, const CubeIndices&) = default;
};

struct PopularList {
  std::array<int32_t, kPopularEntries> counts{};
  std::array<CubeIndices, kPopularEntries> cells{};
};

// All counts 0, all cells (0, 0, 0).
void ClearPopularList(PopularList& list);

// Visits the whole cube, r outermost, b innermost, and enters every cell whose
// count is greater than that of the last entry. Expects a cleared list.
void SelectPopularCells(const ColorCube& cube, PopularList& list);

// Puts the cell before the first entry with a smaller count, moving the
// entries after it down one place; the last entry falls off. A count not
// greater than the last entry's changes nothing.
void InsertPopularCell(PopularList& list, int32_t count, uint8_t r, uint8_t g, uint8_t b);

}  // namespace retroview
