#pragma once
// The fixed-palette road: the four colours of CGA's modes 4 and 5 or the
// sixteen RGBI colours of EGA's 200-line modes, which the adapter shows by
// itself after the mode set (and, on the CGA, the colour select register).
// The picture is drawn as its rows are read, mapped to that palette by the
// same dithers as a palette taken from the picture (palette_mapping.h).
#include "control/roads/road.h"

namespace retroview {

extern const RoadSteps ShowImageFixed;

}  // namespace retroview
