/*
 * Passes the mode unchanged to VideoBiosSetMode, which acts on the given machine.
 */
#include "control/bios_set_mode.h"

#include "pc/hardware/video_bios.h"

namespace retroview {

void BiosSetMode(Pc& pc, uint8_t mode) { VideoBiosSetMode(pc, mode); }

}  // namespace retroview
