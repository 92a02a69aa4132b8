#include "render/palette/popular_list.h"

namespace retroview {

void ClearPopularList(PopularList& list) {
  list.counts.fill(0);
  list.cells.fill(CubeIndices{});
}

void SelectPopularCells(const ColorCube& cube, PopularList& list) {
  for (int r = 0; r < kCubeLevels; ++r)
    for (int g = 0; g < kCubeLevels; ++g)
      for (int b = 0; b < kCubeLevels; ++b) {
        // Most cells stop at this one comparison with the last entry; an
        // equal count does not enter, so the cell met first keeps a tied place.
        const int32_t count = CubeCell(cube, r, g, b);
        if (count > list.counts[kPopularEntries - 1])
          InsertPopularCell(list, count, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
      }
}

void InsertPopularCell(PopularList& list, int32_t count, uint8_t r, uint8_t g, uint8_t b) {
  int place = 0;
  while (place < kPopularEntries && !(count > list.counts[place])) ++place;
  if (place == kPopularEntries) return;
  for (int s = kPopularEntries - 1; s > place; --s) {
    list.counts[s] = list.counts[s - 1];
    list.cells[s] = list.cells[s - 1];
  }
  list.counts[place] = count;
  list.cells[place] = {r, g, b};
}

}  // namespace retroview
