#pragma once
// The ordered dither of the palette roads: a component 0..255 is brought to
// the cube grid of the drawing pass, rounded up by one level where the
// pixel's threshold (0..63) is below the component's remainder scaled to
// 0..63. The comparison is strict: a threshold equal to it adds nothing.

namespace retroview {

// 32 levels (the 256-colour road): 8 values a level; a 255 would round up to
// 32 and is held at 31.
constexpr int DitherTo32Levels(int v, int threshold) {
  const int level = v / 8 + ((v % 8) * 8 > threshold ? 1 : 0);
  return level > 31 ? 31 : level;
}

// 4 levels (the sixteen-colour road): 85 values a level, the remainder
// 0..84 scaled by 100/133 to 0..63. 255 has no remainder, so never passes 3.
constexpr int DitherTo4Levels(int v, int threshold) {
  return v / 85 + ((v % 85) * 100 / 133 > threshold ? 1 : 0);
}

}  // namespace retroview
