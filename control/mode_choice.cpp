/*
 * Copies a mode's driver code, mode code and road unchanged.
 */
#include "control/mode_choice.h"

namespace retroview {

ModeChoice ChoiceOfMode(const ModeFacts& mode) { return {mode.driver_code, mode.mode_code, mode.road}; }

}  // namespace retroview
