#include "render/palette/nearest_color.h"

#include <algorithm>

namespace retroview {
namespace {

// Every distance fits 16 bits (at most 3 x 31^2 = 2883), so all of them are
// worked out side by side, their minimum taken, and then the first entry
// holding it is the one a search that replaces only on a strictly smaller
// distance would find.
template <int Entries>
int NearestPopularEntry(const PopularPoints& points, int r, int g, int b) {
  alignas(64) std::array<int16_t, Entries> distance;
  for (int i = 0; i < Entries; ++i) {
    const auto dr = static_cast<int16_t>(r - points.r[i]);
    const auto dg = static_cast<int16_t>(g - points.g[i]);
    const auto db = static_cast<int16_t>(b - points.b[i]);
    distance[i] = static_cast<int16_t>(dr * dr + dg * dg + db * db);
  }
  int16_t best = distance[0];
  for (int i = 1; i < Entries; ++i) best = std::min(best, distance[i]);
  int found = 0;
  while (distance[found] != best) ++found;
  return found;
}

}  // namespace

PopularPoints MakePopularPoints(const PopularList& list) {
  PopularPoints points;
  for (int i = 0; i < kPopularEntries; ++i) {
    points.r[i] = list.cells[i].r;
    points.g[i] = list.cells[i].g;
    points.b[i] = list.cells[i].b;
  }
  return points;
}

int NearestColor256(const PopularPoints& points, int r, int g, int b) {
  return NearestPopularEntry<256>(points, r, g, b);
}

int NearestColor16(const PopularPoints& points, int r, int g, int b) {
  return NearestPopularEntry<16>(points, r, g, b);
}

}  // namespace retroview
