#pragma once
// The ordered dither of the palette roads: a component 0..255 is brought to
// the cube grid of the drawing pass, rounded up by one level where the
// pixel's threshold (0..63) is below the component's remainder scaled to
// 0..63. The comparison is strict: a threshold equal to it adds nothing.
//
// The drawing pass needs this three times a pixel, so each grid's rule is
// worked out once into a table of every threshold and component value; a
// look-up is measurably cheaper than the arithmetic (the division by 85
// above all).
#include <array>
#include <cstdint>

namespace retroview {

// 32 levels (the 256-colour road): 8 values a level; a 255 would round up to
// 32 and is held at 31.
constexpr int DitherLevel32(int v, int threshold) {
  const int level = v / 8 + ((v % 8) * 8 > threshold ? 1 : 0);
  return level > 31 ? 31 : level;
}

// 4 levels (the sixteen-colour road): 85 values a level, the remainder 0..84
// scaled by 100/133 to 0..63. 255 has no remainder, so it never passes 3.
constexpr int DitherLevel4(int v, int threshold) { return v / 85 + ((v % 85) * 100 / 133 > threshold ? 1 : 0); }

// levels[threshold][v]
using DitherLevelTable = std::array<std::array<uint8_t, 256>, 64>;

template <int (*Rule)(int, int)>
constexpr DitherLevelTable MakeDitherLevelTable() {
  DitherLevelTable levels{};
  for (int threshold = 0; threshold < 64; ++threshold)
    for (int v = 0; v < 256; ++v) levels[threshold][v] = static_cast<uint8_t>(Rule(v, threshold));
  return levels;
}

inline constexpr DitherLevelTable kDitherLevels32 = MakeDitherLevelTable<DitherLevel32>();
inline constexpr DitherLevelTable kDitherLevels4 = MakeDitherLevelTable<DitherLevel4>();

// The component's level at a pixel whose threshold is 0..63.
constexpr int DitherTo32Levels(uint8_t v, int threshold) { return kDitherLevels32[threshold][v]; }
constexpr int DitherTo4Levels(uint8_t v, int threshold) { return kDitherLevels4[threshold][v]; }

}  // namespace retroview
