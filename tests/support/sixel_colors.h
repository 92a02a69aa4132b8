#pragma once
// What a sixel terminal shows for an 8-bit channel: its colour registers are
// set in percent, and a percentage p is widened back as p * 255 / 100,
// rounded. Worked out by trying every percentage.
#include <algorithm>
#include <cstdlib>

namespace retroview::testing {

// Whether `shown` is what the nearest representable value of `wanted` gives.
inline bool SixelShows(int shown, int wanted) {
  int best = 256;
  for (int p = 0; p <= 100; ++p) best = std::min(best, std::abs((p * 255 + 50) / 100 - wanted));
  for (int p = 0; p <= 100; ++p)
    if ((p * 255 + 50) / 100 == shown) return std::abs(shown - wanted) == best;
  return false;
}

}  // namespace retroview::testing
