#pragma once
// Sixteen colours with a fixed palette: black and a five-step ramp for each
// of red, green and blue. Column x shows only component x mod 3 (red, green,
// blue in turn), dithered to one of six levels.
#include <array>
#include <cstdint>

#include "render/dither_matrix.h"

namespace retroview {

// EGA colour values of palette entries 1..15: for each channel three steps to
// full intensity, then two towards white. Entry 0 keeps black.
inline constexpr std::array<int8_t, 15> StripePalette = {
    32, 4, 36, 60, 39,  // red 1..5
    16, 2, 18, 58, 23,  // green 1..5
    8,  1, 9,  57, 15,  // blue 1..5
};
inline constexpr int16_t kStripeLevelStep = 52;

// The palette entry column x, row y shows for component value v (0..255) of
// the column's channel.
constexpr uint16_t StripeIndex(int16_t x, int16_t y, int16_t v) {
  const int16_t channel = static_cast<int16_t>(x % 3);
  const int16_t coarse = static_cast<int16_t>(v / kStripeLevelStep);
  // The remainder 0..51 within a level step, stretched by 1.23 over nearly
  // the whole threshold range 0..63 (51 x 123 / 100 = 62).
  const int16_t fine = static_cast<int16_t>((v % kStripeLevelStep) * 123 / 100);
  const int16_t level = static_cast<int16_t>(DitherThreshold(x, y) < fine ? coarse + 1 : coarse);
  return level == 0 ? 0 : static_cast<uint16_t>(5 * channel + level);
}

// `put(x, y, color)` draws.
template <typename PutPixelSink>
inline void PlotStripePixel(PutPixelSink&& put, int16_t x, int16_t y, int16_t red, int16_t green, int16_t blue) {
  const int16_t components[3] = {red, green, blue};
  put(x, y, StripeIndex(x, y, components[x % 3]));
}

}  // namespace retroview
