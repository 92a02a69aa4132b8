/*
 * Scales the popularity list's cube cells into palette bytes, in list order.
 */
#include "render/palette/palette_table.h"

namespace retroview {

void MakePaletteTable(const PopularList& list, PaletteTable& table, uint8_t scale) {
  // Every entry is overwritten, so nothing of an earlier palette stays.
  for (int i = 0; i < kPopularEntries; ++i) {
    const CubeIndices& cell = list.cells[i];
    table.rgb[3 * i] = static_cast<uint8_t>(cell.r * scale);
    table.rgb[3 * i + 1] = static_cast<uint8_t>(cell.g * scale);
    table.rgb[3 * i + 2] = static_cast<uint8_t>(cell.b * scale);
  }
}

}  // namespace retroview
