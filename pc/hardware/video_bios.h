#pragma once
// The emulated video BIOS, software interrupt 10h: the services the system
// calls, with the registers as they would be loaded.
#include <cstdint>

#include "pc/machine.h"

namespace retroview {

// AH = 00h: set video mode AL. Text mode 03h and graphics modes 04h, 05h,
// 06h, 0Dh, 0Eh, 10h, 12h and 13h exist; any other number, or a machine without a graphics
// adapter, leaves everything as it is.
void VideoBiosSetMode(Pc& pc, uint8_t mode);

// AX = 4F02h (the VESA BIOS extension): set video mode BX; only 101h,
// 640x480 in 256 colours, is known. Returns AX: 004Fh when the mode is set,
// 014Fh when it is not.
uint16_t VesaSetMode(Pc& pc, uint16_t mode);

// OUT DX, AL to the video adapter's ports (the CGA's 3D8h and 3D9h).
void VideoPortWrite(Pc& pc, uint16_t port, uint8_t value);

// AH = 0Ch: write graphics pixel AL at column CX, row DX of page BH. Points
// off the screen, and pages other than 0, write nothing. Inline: a program
// calls it once a pixel.
inline void VideoBiosWritePixel(Pc& pc, uint8_t color, uint8_t page, int16_t x, int16_t y) {
  if (page != 0 || !InGraphicsMode(pc.video)) return;
  WritePixel(pc.video, x, y, color);
}

// The pixels service 0Ch can draw: the screen's in a graphics mode, none in
// text mode (where it writes nothing).
inline PixelReach VideoBiosPixelReach(const Pc& pc) {
  return InGraphicsMode(pc.video) ? ScreenReach(pc.video) : kNoPixel;
}

// AX = 1012h: set DAC registers BX .. BX + CX - 1 from the table at ES:DX,
// three bytes (red, green, blue) an entry.
void VideoBiosSetDacBlock(Pc& pc, int16_t first, int16_t count, const uint8_t* table);

}  // namespace retroview
