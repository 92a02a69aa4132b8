#include "render/palette/nearest_color.h"

namespace retroview {
namespace {

// Above every distance the searches meet (at most 3 x 31^2 = 2883), so the
// first entry always becomes the first candidate.
constexpr int kFarther = 32767;

int NearestPopularEntry(const PopularList& list, int entries, int r, int g, int b) {
  int best = kFarther;
  int found = 0;
  for (int i = 0; i < entries; ++i) {
    const CubeIndices& cell = list.cells[i];
    const int dr = r - cell.r, dg = g - cell.g, db = b - cell.b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best) {
      best = distance;
      found = i;
    }
  }
  return found;
}

}  // namespace

void NearestColor256(const PopularList& list, ColorCube& cube, int16_t r, int16_t g, int16_t b) {
  CubeCell(cube, r, g, b) = NearestPopularEntry(list, 256, r, g, b);
}

void NearestColor16(const PopularList& list, ColorCube& cube, int16_t r, int16_t g, int16_t b) {
  CubeCell(cube, r, g, b) = NearestPopularEntry(list, 16, r, g, b);
}

}  // namespace retroview
