#pragma once
// The nearest-colour search of the drawing pass: the dithered colour, in cube
// indices, against the cells of the popularity list (not the palette table),
// by squared distance; only a strictly smaller distance replaces the
// candidate, so a tie goes to the lower palette index.
#include <array>
#include <cstdint>

#include "render/palette/popular_list.h"

namespace retroview {

// The list's cells channel by channel, so that the search measures many
// entries at once.
struct PopularPoints {
  alignas(64) std::array<int16_t, kPopularEntries> r{}, g{}, b{};
};

PopularPoints MakePopularPoints(const PopularList& list);

// All 256 entries; r, g, b 0..31.
int NearestColor256(const PopularPoints& points, int r, int g, int b);

// The first 16 entries only; r, g, b 0..3.
int NearestColor16(const PopularPoints& points, int r, int g, int b);

}  // namespace retroview
