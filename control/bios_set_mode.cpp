#include "control/bios_set_mode.h"

#include "pc/video_bios.h"

namespace retroview {

void BiosSetMode(Pc& pc, uint8_t mode) { VideoBiosSetMode(pc, mode); }

}  // namespace retroview
