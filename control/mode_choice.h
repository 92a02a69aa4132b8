#pragma once
// The driver and mode codes of each display mode, as the menu hands them to
// the display set-up.
#include "control/setup/viewer.h"

namespace retroview {

ModeChoice ChoiceOfMode(const ModeFacts& mode);

// The choice when detection found `driver` and `mode`: the library's own
// driver numbers, drawn by the direct road.
constexpr ModeChoice DetectedChoice(int16_t driver, int16_t mode) { return {driver, mode, Road::direct}; }

}  // namespace retroview
