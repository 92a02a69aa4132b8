/*
 * Each row's new colours go into a list and a hash table that finds repeats; the table is rebuilt
 * from the list as it fills.
 */
#include "render/palette/met_colors.h"

#include <algorithm>

namespace retroview {
namespace {

// The size goes from 0 to 16384, then doubles, staying the power of two the mask needs.
void GrowTable(MetColors& met) {
  met.keys.assign(std::max<size_t>(met.keys.size() * 2, size_t{1} << 14), 0);
  const size_t mask = met.keys.size() - 1;
  for (const uint32_t color : met.colors) {
    size_t slot = ColorSlot(color + 1, met.keys.size());
    while (met.keys[slot] != 0) slot = (slot + 1) & mask;
    met.keys[slot] = color + 1;
  }
}

}  // namespace

void AddMetColors(MetColors& met, const uint8_t* rgb, int num_pixels) {
  if (met.overflowed) return;
  if (met.keys.empty()) GrowTable(met);
  for (int x = 0; x < num_pixels; ++x, rgb += 3) {
    // Black gets key 1, distinct from an empty slot.
    const uint32_t key = (uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]) + 1;
    if (key == met.last_key) continue;
    met.last_key = key;
    const size_t mask = met.keys.size() - 1;
    size_t slot = ColorSlot(key, met.keys.size());
    while (met.keys[slot] != 0 && met.keys[slot] != key) slot = (slot + 1) & mask;
    if (met.keys[slot] == key) continue;
    if (met.colors.size() == kMostMetColors) {
      met = MetColors{};
      // Set after the reset, which would clear it.
      met.overflowed = true;
      return;
    }
    met.keys[slot] = key;
    met.colors.push_back(key - 1);
    // The 8193rd colour doubles 16384 slots, so probing always meets an empty one.
    if (2 * met.colors.size() > met.keys.size()) GrowTable(met);
  }
}

}  // namespace retroview
