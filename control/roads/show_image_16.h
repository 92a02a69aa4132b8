#pragma once
#include "control/roads/road.h"

namespace retroview {

// The sixteen-colour popularity road, EGA 640x350 (EgaPopularCode) or VGA
// 640x480 (VgaPopularCode): the picture in the 16 colours of four levels a
// channel found most often in it, through the graphics library.
extern const RoadSteps ShowImage16;

}  // namespace retroview
