#pragma once
// Black and white by ordered dithering of the pixel's luminance: the two-colour
// modes of the Hercules and CGA adapters.
#include <array>
#include <cstdint>

#include "display/graph.h"
#include "render/dither_matrix.h"

namespace retroview {

// BT.601 luma weights in thousandths, and the divisor that brings the luma
// of 0..255 down to the matrix's range: white reaches 63 (255000 / 4000).
inline constexpr std::array<int32_t, 4> LumaWeights = {299, 587, 114, 4000};
inline constexpr uint16_t kLitColour = 15;

constexpr int32_t MonoLuminance(int16_t red, int16_t green, int16_t blue) {
  return (int32_t{red} * LumaWeights[0] + int32_t{green} * LumaWeights[1] + int32_t{blue} * LumaWeights[2]) /
         LumaWeights[3];
}

// Lights the pixel when its threshold is below the luminance; otherwise it
// keeps the black it was initialised with.
inline void PlotMonoPixel(Graph& graph, Pc& pc, int16_t x, int16_t y, int16_t red, int16_t green, int16_t blue) {
  if (DitherThreshold(x, y) < MonoLuminance(red, green, blue)) PutPixel(graph, pc, x, y, kLitColour);
}

}  // namespace retroview
