#pragma once
#include "control/viewer.h"

namespace retroview {

// "Name des RGB-Files : ", then the name into viewer.image.ImageFile.
void AskFileName(Viewer& viewer);
// Shows the mode menu, reads one key and sets DriverCode and ModeCode.
void ChooseDisplayMode(Viewer& viewer);

}  // namespace retroview
