/*
 * Each service first tests its call against the machine or the adapter's mode, then answers a mode
 * or hands the write to the adapter.
 */
#include "pc/hardware/video_bios.h"

#include "pc/hardware/video_mode.h"

namespace retroview {

std::optional<VideoMode> VideoBiosModeOf(uint8_t mode, bool has_graphics_adapter) {
  if (!has_graphics_adapter) return std::nullopt;
  const auto video_mode = static_cast<VideoMode>(mode);
  // Text mode 03h has no row in kGraphicsModes, so the look-up alone would refuse it.
  if (video_mode != VideoMode::text_80x25 && FindScreenOfMode(video_mode) == nullptr) return std::nullopt;
  if (video_mode == VideoMode::hercules_720x348) return std::nullopt;  // not a BIOS mode
  if (FindTextGeometry(video_mode) != nullptr) return std::nullopt;    // nor these
  return video_mode;
}

std::optional<VideoMode> VesaModeOf(uint16_t mode, bool has_graphics_adapter) {
  // 8101h masks to 101h and passes; 4101h keeps bit 14 and is refused.
  if (!has_graphics_adapter || (mode & 0x7FFF) != 0x101) return std::nullopt;
  return VideoMode::svga_640x480;
}

void VideoPortWrite(VideoAdapter& video, uint16_t port, uint8_t value) {
  if (!InGraphicsMode(video)) return;
  WriteCgaRegister(video, port, value);
}

void VideoBiosSetDacBlock(VideoAdapter& video, int16_t first, int16_t count, const uint8_t* table) {
  // A count of 8000h or more arrives negative and writes nothing.
  if (!InGraphicsMode(video) || count <= 0) return;
  WriteDacBlock(video, first, count, table);
}

}  // namespace retroview
