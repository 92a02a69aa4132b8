#pragma once
#include "control/viewer.h"

namespace retroview {

// Sets up the display for the current DriverCode and ModeCode. Reports
// nothing and does not look at the library's result.
void OpenDisplay(Viewer& viewer);
// Back to text mode at the end of the run.
void CloseDisplay(Viewer& viewer);

}  // namespace retroview
