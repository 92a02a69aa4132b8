#pragma once
// The nearest of a list of screen colours (0xRRGGBB) to a colour, by the
// squared distance of the stored bytes; a tie goes to the lower index. For
// colours that are to be shown as they are, where the screen has them.
#include <cstdint>
#include <span>

namespace retroview {

inline int SquaredRgbDistance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (const int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

// The index in `colors` nearest `color`; 0 where the list is empty.
inline int NearestRgbEntry(uint32_t color, std::span<const uint32_t> colors) {
  int best = 0, best_distance = 0;
  for (size_t i = 0; i < colors.size(); ++i) {
    const int distance = SquaredRgbDistance(color, colors[i]);
    if (i == 0 || distance < best_distance) best = static_cast<int>(i), best_distance = distance;
  }
  return best;
}

}  // namespace retroview
