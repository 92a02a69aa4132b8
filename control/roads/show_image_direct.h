#pragma once
#include "control/viewer.h"

namespace retroview {

// The direct road: each pixel is drawn as soon as its row has been read.
void ShowImageDirect(Viewer& viewer);

}  // namespace retroview
