#pragma once
#include "control/viewer.h"

namespace retroview {

// The 256-colour road: the picture on the 320x200 screen of mode 13h, in the
// 256 colours found most often in it, everything from the first open of the
// file to its last pixel. Returns in graphics with the file closed.
void ShowImage256(Viewer& viewer);

}  // namespace retroview
