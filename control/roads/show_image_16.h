#pragma once
#include "control/viewer.h"

namespace retroview {

// The sixteen-colour popularity road, EGA 640x350 (EgaPopularCode) or VGA
// 640x480 (VgaPopularCode): the picture in the 16 colours of four levels a
// channel found most often in it, through the graphics library, everything
// from the first open of the file to its last pixel. Returns in graphics with
// the file closed.
void ShowImage16(Viewer& viewer);

}  // namespace retroview
