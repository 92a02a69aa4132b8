/*
 * Reports the display mode as unavailable, then calls EndProcess with 1.
 */
#pragma once
#include "control/viewer.h"

namespace retroview {

void ShowImage16(Viewer& viewer);

}  // namespace retroview
