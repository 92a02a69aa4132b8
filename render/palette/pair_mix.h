#pragma once
// A colour written as a mix of two colours of a small palette, for the
// ordered dither: of all pairs (a colour with itself included) the one whose
// mix comes nearest to the colour, the mix taken in linear light, where
// neighbouring pixels mix on the eye, and judged as the eye sees it (Oklab,
// in its local form about the colour). A pair of far colours is charged a
// little for the coarser texture it leaves, so that of two mixes about as
// near the finer wins. The pixel shows the brighter colour of the pair where
// its threshold is below the brighter colour's share in 64 steps, the darker
// one elsewhere: a flat colour between two palette colours shows both in the
// proportion of its light between them, a colour of the palette only itself.
#include <array>
#include <cstdint>

#include "render/palette/color_space.h"

namespace retroview {

struct ScreenColors;

struct PairMix {
  uint8_t dark = 0, bright = 0;  // in order of Oklab lightness
  // The brighter colour's share at the colour the pair was chosen for, and
  // how it changes with a colour's linear light about it, so that every
  // colour near it gets the share of its own light.
  float share = 0;
  std::array<float, 3> slope{};
  // How far the mix is from the colour, squared.
  float shortfall = 0;
};

PairMix ChoosePairMix(const ScreenColors& colors, const Linear& goal);

// Of the 64 thresholds, how many show the brighter colour for `color`
// (linear light) near the colour the mix was chosen for: 0 .. 64.
inline int BrightSteps(const PairMix& mix, const Linear& color, const Linear& chosen_for) {
  const float share = mix.share + mix.slope[0] * (color.r - chosen_for.r) + mix.slope[1] * (color.g - chosen_for.g) +
                      mix.slope[2] * (color.b - chosen_for.b);
  const int steps = int(share * 64 + 0.5f);
  return steps < 0 ? 0 : steps > 64 ? 64 : steps;
}

}  // namespace retroview
