#pragma once
// The screen rules worked out independently of the viewer's code, for the
// expected screens of whole-run tests and for checking the viewer's own rules
// against. Each rule is written another way than the viewer writes it
// (without its divisions, its level arithmetic or its tables), so that a
// wrong constant on either side shows.
#include <array>
#include <cstdint>

#include "support/png_file.h"

namespace retroview::testing {

// The recursive 8x8 Bayer matrix as bit interleaving: the bits of
// row XOR column and of row, the most significant pair from the lowest bit.
constexpr int BayerMatrixEntry(int row, int column) {
  int value = 0;
  for (int k = 0; k < 3; ++k) {
    value |= (((row ^ column) >> k) & 1) << (2 * (2 - k) + 1);
    value |= ((row >> k) & 1) << (2 * (2 - k));
  }
  return value;
}

// The threshold of screen column x, row y: the matrix row follows the
// screen column.
constexpr int BayerThreshold(int x, int y) { return BayerMatrixEntry(x % 8, y % 8); }

// Luminance 0..63 of the two-colour dither.
constexpr int MonoLuminance(int red, int green, int blue) { return (red * 299 + green * 587 + blue * 114) / 4000; }

constexpr bool MonoLit(int x, int y, const std::array<uint8_t, 3>& rgb) {
  return BayerThreshold(x, y) < MonoLuminance(rgb[0], rgb[1], rgb[2]);
}

// What the stripe palette's entries show, in thirds of full intensity.
inline constexpr std::array<std::array<int, 3>, 16> kStripeThirds = {{
    {0, 0, 0},
    {1, 0, 0},
    {2, 0, 0},
    {3, 0, 0},
    {3, 1, 1},
    {3, 2, 2},
    {0, 1, 0},
    {0, 2, 0},
    {0, 3, 0},
    {1, 3, 1},
    {2, 3, 2},
    {0, 0, 1},
    {0, 0, 2},
    {0, 0, 3},
    {1, 1, 3},
    {2, 2, 3},
}};

// The entry that shows a channel at a level of its ramp, found by what the
// entries show: levels 1 to 3 raise the channel by thirds, 4 and 5 hold it
// at full and add the other two at one and two thirds; level 0 is black.
constexpr int StripeEntryOfLevel(int channel, int level) {
  for (int entry = 0; entry < 16; ++entry) {
    bool shows_it = true;
    for (int c = 0; c < 3; ++c) {
      const int wanted = c == channel ? (level < 3 ? level : 3) : (level > 3 ? level - 3 : 0);
      shows_it = shows_it && kStripeThirds[entry][c] == wanted;
    }
    if (shows_it) return entry;
  }
  return -1;
}

// A component counted off in steps of `values_a_level`: how many whole steps
// (the level below it) and what is left over.
struct LevelStep {
  int level, rest;
};
constexpr LevelStep StepOf(int v, int values_a_level) {
  LevelStep step{0, v};
  while (step.rest >= values_a_level) {
    ++step.level;
    step.rest -= values_a_level;
  }
  return step;
}

// Whether a pixel with threshold t takes the level above: the f lowest
// thresholds do, f being the rest (0..51) times 1.23 rounded down, that is
// where t + 1 is at most rest x 123/100, compared without a division.
constexpr bool StripeRoundsUp(int rest, int threshold) { return 100 * (threshold + 1) <= 123 * rest; }

// The channel-stripe palette entry at column x, row y.
constexpr int StripeEntry(int x, int y, const std::array<uint8_t, 3>& rgb) {
  const int channel = x % 3;
  const LevelStep step = StepOf(rgb[channel], 52);
  return StripeEntryOfLevel(channel, step.level + (StripeRoundsUp(step.rest, BayerThreshold(x, y)) ? 1 : 0));
}

inline Rgb StripeEntryRgb(int entry) {
  const auto& t = kStripeThirds[entry];
  return {static_cast<uint8_t>(85 * t[0]), static_cast<uint8_t>(85 * t[1]), static_cast<uint8_t>(85 * t[2])};
}

// The dithered level of a component on a palette road's drawing grid of 32
// or 4 levels: 8 or 85 values a level; the rest, scaled to the 64 thresholds
// (by 8, or by 100/133) and rounded down, takes the level above where it is
// above the threshold, that is where it reaches threshold + 1, compared
// without a division. On 32 levels the top, 32, is held at 31.
constexpr int PaletteDitherLevel(int grid_levels, int v, int threshold) {
  if (grid_levels == 32) {
    const LevelStep step = StepOf(v, 8);
    const int level = step.level + (8 * step.rest >= threshold + 1 ? 1 : 0);
    return level < 31 ? level : 31;
  }
  const LevelStep step = StepOf(v, 85);
  return step.level + (100 * step.rest >= 133 * (threshold + 1) ? 1 : 0);
}

}  // namespace retroview::testing
