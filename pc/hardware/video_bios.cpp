#include "pc/hardware/video_bios.h"

#include "pc/machine.h"

namespace retroview {

void VideoBiosSetMode(Pc& pc, uint8_t mode) {
  if (pc.settings.adapter == AdapterKind::none) return;
  const auto video_mode = static_cast<VideoMode>(mode);
  if (video_mode != VideoMode::text_80x25 && FindScreenOfMode(video_mode) == nullptr) return;
  if (video_mode == VideoMode::hercules_720x348) return;  // not a BIOS mode
  EnterVideoMode(pc, video_mode);
}

void VideoBiosSetDacBlock(Pc& pc, int16_t first, int16_t count, const uint8_t* table) {
  if (!InGraphicsMode(pc.video) || count <= 0) return;
  WriteDacBlock(pc.video, first, count, table);
}

}  // namespace retroview
