/*
 * Loads the stripe ramps into entries 1..15; StripePalette[0] lands in entry 1.
 */
#include "render/direct/channel_stripes.h"

namespace retroview {

void SetStripePalette(Graph& graph, Pc& pc) {
  for (uint16_t entry = 1; entry <= 15; ++entry) SetPalette(graph, pc, entry, StripePalette[entry - 1]);
}

}  // namespace retroview
