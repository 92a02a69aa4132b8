#pragma once
#include <array>
#include <cstdint>

#include "render/palette/popular_list.h"

namespace retroview {

// One red, green, blue triple for each entry of the popularity list, stored
// byte after byte (entry i at 3i, 3i + 1, 3i + 2) so that the whole table can
// be handed to the video DAC as it is.
struct PaletteTable {
  std::array<uint8_t, 3 * kPopularEntries> rgb{};
};

// Entry i := the cube indices of cell i of the list, each times `scale`: 2
// gives the 6-bit DAC values 0..62, 1 keeps the four levels 0..3.
void MakePaletteTable(const PopularList& list, PaletteTable& table, uint8_t scale);

}  // namespace retroview
