#pragma once
// The direct road's pixel dispatch: the renderer follows the driver code.
#include <cstdint>

#include "display/graph.h"
#include "render/direct/channel_stripes.h"
#include "render/direct/mono_dither.h"

namespace retroview {

// Row first, as the direct road hands pixels on; every code without a
// renderer draws nothing.
inline void PlotPixel(Graph& graph, Pc& pc, int16_t driver_code, int16_t y, int16_t x, int16_t red, int16_t green,
                      int16_t blue) {
  switch (driver_code) {
    case kHercMonoDriver:
    case kCgaDriver:
      PlotMonoPixel(graph, pc, x, y, red, green, blue);
      break;
    case kEgaDriver:
    case kVgaDriver:
      PlotStripePixel(graph, pc, x, y, red, green, blue);
      break;
    default:
      break;
  }
}

}  // namespace retroview
