#pragma once
// The nearest-colour search of the drawing pass: the dithered colour, in cube
// indices, against the cells of the popularity list (not the palette table),
// by squared distance; only a strictly smaller distance replaces the
// candidate, so a tie goes to the lower palette index.
#include <cstdint>

#include "render/palette/popular_list.h"

namespace retroview {

// The index of the nearest of the list's first `entries` cells.
int NearestPopularEntry(const PopularList& list, int entries, int r, int g, int b);

// All 256 entries; r, g, b 0..31.
inline int NearestColor256(const PopularList& list, int r, int g, int b) {
  return NearestPopularEntry(list, 256, r, g, b);
}

// The first 16 entries only; r, g, b 0..3.
inline int NearestColor16(const PopularList& list, int r, int g, int b) {
  return NearestPopularEntry(list, 16, r, g, b);
}

}  // namespace retroview
