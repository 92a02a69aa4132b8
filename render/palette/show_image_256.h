/*
 * Tells the user this mode is unavailable, then calls EndProcess with 1.
 */
#pragma once
#include "control/viewer.h"

namespace retroview {

void ShowImage256(Viewer& viewer);

}  // namespace retroview
