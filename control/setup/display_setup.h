#pragma once
#include "control/setup/viewer.h"

namespace retroview {

// Sets up the display for the chosen mode. Reports nothing and does not look
// at the library's result. Returns the driver variable as the library left
// it: the chosen DriverCode, or on the direct road the error a failed
// InitGraph wrote into it.
int16_t OpenDisplay(Viewer& viewer);
// Back to text mode at the end of the run.
void CloseDisplay(Viewer& viewer);

}  // namespace retroview
