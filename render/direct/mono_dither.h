#pragma once
// Black and white by ordered dithering of the pixel's luminance: the two-colour
// modes of the Hercules and CGA adapters.
#include <array>
#include <cstdint>

#include "render/dither_matrix.h"

namespace retroview {

// BT.601 luma weights in thousandths of red, green and blue.
inline constexpr std::array<int32_t, 3> LumaWeights = {299, 587, 114};
// Brings the weighted sum of 0..255 down to the matrix's range: white
// reaches 63 (255000 / 4000).
inline constexpr int32_t kLumaDivisor = 4000;
inline constexpr uint16_t kLitColor = 15;

constexpr int32_t MonoLuminance(int16_t red, int16_t green, int16_t blue) {
  return (int32_t{red} * LumaWeights[0] + int32_t{green} * LumaWeights[1] + int32_t{blue} * LumaWeights[2]) /
         kLumaDivisor;
}

// Lights the pixel when its threshold is below the luminance; otherwise it
// keeps the black it was initialised with. `put(x, y, color)` draws.
template <typename PutPixelSink>
inline void PlotMonoPixel(PutPixelSink&& put, int16_t x, int16_t y, int16_t red, int16_t green, int16_t blue) {
  if (DitherThreshold(x, y) < MonoLuminance(red, green, blue)) put(x, y, kLitColor);
}

}  // namespace retroview
