#pragma once
// The emulated video BIOS, software interrupt 10h: the services the system
// calls, with the registers as they would be loaded. What a mode set does to
// the monitor is the machine's (pc/machine.h, VideoBiosSetMode).
#include <cstdint>
#include <optional>

#include "pc/hardware/video_adapter.h"

namespace retroview {

// AH = 00h: the mode that setting video mode AL enters. Text mode 03h and
// graphics modes 04h, 05h, 06h, 0Dh, 0Eh, 10h, 12h and 13h exist; any other number, or a machine
// without a graphics adapter, leaves everything as it is (nullopt).
std::optional<VideoMode> VideoBiosModeOf(uint8_t mode, bool has_graphics_adapter);

// AX = 4F02h (the VESA BIOS extension): the mode that setting VESA mode BX
// enters; only 101h, 640x480 in 256 colours, is known (bit 15, keep the
// memory, aside). nullopt for any other, and on a machine without a
// graphics adapter: the call then answers AX = 014Fh, else 004Fh.
std::optional<VideoMode> VesaModeOf(uint16_t mode, bool has_graphics_adapter);

// OUT DX, AL to the video adapter's ports (the CGA's 3D8h and 3D9h); nothing
// in text mode.
void VideoPortWrite(VideoAdapter& video, uint16_t port, uint8_t value);

// AH = 0Ch: write graphics pixel AL at column CX, row DX of page BH. Points
// off the screen, and pages other than 0, write nothing. Inline: a program
// calls it once a pixel.
inline void VideoBiosWritePixel(VideoAdapter& video, uint8_t color, uint8_t page, int16_t x, int16_t y) {
  if (page != 0 || !InGraphicsMode(video)) return;
  WritePixel(video, x, y, color);
}

// The pixels service 0Ch can draw: the screen's in a graphics mode, none in
// text mode (where it writes nothing).
inline PixelReach VideoBiosPixelReach(const VideoAdapter& video) {
  return InGraphicsMode(video) ? ScreenReach(video) : kNoPixel;
}

// AX = 1012h: set DAC registers BX .. BX + CX - 1 from the table at ES:DX,
// three bytes (red, green, blue) an entry.
void VideoBiosSetDacBlock(VideoAdapter& video, int16_t first, int16_t count, const uint8_t* table);

}  // namespace retroview
