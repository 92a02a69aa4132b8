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

uint16_t VesaSetMode(Pc& pc, uint16_t mode) {
  constexpr uint16_t kDone = 0x004F, kFailed = 0x014F;
  // Bit 15 asks to keep the memory as it is; the mode is the rest.
  if (pc.settings.adapter == AdapterKind::none || (mode & 0x7FFF) != 0x101) return kFailed;
  EnterVideoMode(pc, VideoMode::svga_640x480);
  return kDone;
}

void VideoPortWrite(Pc& pc, uint16_t port, uint8_t value) {
  if (!InGraphicsMode(pc.video)) return;
  WriteCgaRegister(pc.video, port, value);
}

void VideoBiosSetDacBlock(Pc& pc, int16_t first, int16_t count, const uint8_t* table) {
  if (!InGraphicsMode(pc.video) || count <= 0) return;
  WriteDacBlock(pc.video, first, count, table);
}

}  // namespace retroview
