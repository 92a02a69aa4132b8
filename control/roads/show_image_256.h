#pragma once
#include "control/roads/road.h"

namespace retroview {

// The 256-colour road, VGA 320x200 (Vga256Code): the picture in the 256
// cells of the 32x32x32 cube found most often in it, through the video BIOS.
extern const RoadSteps ShowImage256;

}  // namespace retroview
