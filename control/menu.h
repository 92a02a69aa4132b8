#pragma once
#include "control/setup/viewer.h"

namespace retroview {

// "Name des RGB-Files : ", then the name into viewer.image.ImageFile.
void AskFileName(Viewer& viewer);
// Shows the mode menu and reads one key: a mode's key chooses it, any other
// lets the graphics library detect the adapter.
ModeChoice ChooseDisplayMode(Viewer& viewer);

}  // namespace retroview
