#pragma once
// How far a screen is from the picture it shows, as an eye at viewing
// distance sees it: both taken into linear light, blurred by a Gaussian of
// sigma one screen pixel, converted to Oklab, and the per-pixel Euclidean
// distance times 100 summed up as its mean and its 99th percentile.
//
// The reference is the picture fitted to the screen in linear light, in
// floating point: what a perfect adapter would show. A screen fitted in
// either light is measured against the same reference, so the light of the
// fit is measured too.
#include <cstdint>
#include <vector>

#include "format/screens.h"
#include "picture/picture.h"

namespace retroview::bench {

// Red, green, blue in linear light, 0..1, row by row.
struct LinearPicture {
  int width_px = 0;
  int height_px = 0;
  std::vector<float> rgb;
};

// The part of a screen the picture covers (the rest is the black margin).
struct ScreenArea {
  int left = 0, top = 0, width_px = 0, height_px = 0;
};

struct Distance {
  double mean = 0;
  double p99 = 0;
};

float SrgbToLinear(uint8_t value);
LinearPicture ToLinear(const Picture& picture);
// Rounded back to 8-bit sRGB, for the peers, which read files.
Picture ToSrgb(const LinearPicture& picture);

// The upright picture fitted to the screen as the viewer fits it (the same
// size, centred on black the same way), by area averages in linear light.
// `area` receives where the picture lies.
LinearPicture FitReference(const Picture& upright, const ScreenFacts& screen, ScreenArea& area);

// Both the same size; measured over `area` after blurring the whole.
Distance ScreenDistance(const LinearPicture& reference, const LinearPicture& screen, const ScreenArea& area);

}  // namespace retroview::bench
