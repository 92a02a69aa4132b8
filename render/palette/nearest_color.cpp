#include "render/palette/nearest_color.h"

namespace retroview {
namespace {

// Above every distance the searches meet (at most 3 x 31^2 = 2883), so the
// first entry always becomes the first candidate.
constexpr int kFarther = 32767;

}  // namespace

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

}  // namespace retroview
