#pragma once
#include "control/roads/road.h"

namespace retroview {

// The direct road: each pixel is drawn as soon as its row has been read, by
// the renderer of the driver code (PlotPixel).
extern const RoadSteps ShowImageDirect;

}  // namespace retroview
