#pragma once
// The screen rules worked out independently of the viewer's code, for the
// expected screens of whole-run tests.
#include <array>
#include <cstdint>

#include "support/png_file.h"

namespace retroview::testing {

// The 8x8 Bayer threshold of screen column x, row y: the matrix stored row by
// row is indexed by (x mod 8) * 8 + (y mod 8); its value is the bit
// interleaving of row XOR column and row.
constexpr int BayerThreshold(int x, int y) {
  const int row = x % 8, column = y % 8;
  int value = 0;
  for (int k = 0; k < 3; ++k) {
    value |= (((row ^ column) >> k) & 1) << (2 * (2 - k) + 1);
    value |= ((row >> k) & 1) << (2 * (2 - k));
  }
  return value;
}

// Luminance 0..63 of the two-colour dither.
constexpr int MonoLuminance(int red, int green, int blue) { return (red * 299 + green * 587 + blue * 114) / 4000; }

constexpr bool MonoLit(int x, int y, const std::array<uint8_t, 3>& rgb) {
  return BayerThreshold(x, y) < MonoLuminance(rgb[0], rgb[1], rgb[2]);
}

// The channel-stripe palette entry at column x, row y.
constexpr int StripeEntry(int x, int y, const std::array<uint8_t, 3>& rgb) {
  const int channel = x % 3;
  const int v = rgb[channel];
  const int level = v / 52 + (BayerThreshold(x, y) < (v % 52) * 123 / 100 ? 1 : 0);
  return level == 0 ? 0 : 5 * channel + level;
}

// What the stripe palette's entries show, in thirds of full intensity.
inline constexpr std::array<std::array<int, 3>, 16> kStripeThirds = {{
    {0, 0, 0},
    {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 1}, {3, 2, 2},
    {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {1, 3, 1}, {2, 3, 2},
    {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {1, 1, 3}, {2, 2, 3},
}};

inline Rgb StripeEntryRgb(int entry) {
  const auto& t = kStripeThirds[entry];
  return {static_cast<uint8_t>(85 * t[0]), static_cast<uint8_t>(85 * t[1]), static_cast<uint8_t>(85 * t[2])};
}

}  // namespace retroview::testing
