#pragma once
// The video BIOS services the system calls itself (interrupt 10h): the mode
// sets of the roads that draw through the BIOS and their return to text, and
// the pixel and DAC writes they draw with, with the one port write the CGA's
// palette needs. None gives anything back, and nothing
// looks for a failure.
#include <cstdint>

#include "pc/hardware/video_bios.h"
#include "pc/machine.h"

namespace retroview {

inline constexpr uint8_t kBiosMode256Colors = 0x13;
inline constexpr uint8_t kBiosModeText = 0x03;

// AH = 00h: set video mode AL.
inline void BiosSetMode(Pc& pc, uint8_t mode) { VideoBiosSetMode(pc, mode); }

// AX = 4F02h: the VESA mode BX. Nothing looks at the answer in AX: a mode
// that is not set leaves text mode, where nothing is drawn.
inline void BiosSetVesaMode(Pc& pc, uint16_t mode) { static_cast<void>(VesaSetMode(pc, mode)); }

// AH = 00h for the text modes a picture is shown in (the adapter's mode 1
// or 3 in its cells; 80x50 with AX = 1112h's 8-line font loaded after it).
inline void BiosSetTextMode(Pc& pc, uint16_t mode) { VideoBiosSetTextMode(pc, static_cast<VideoMode>(mode)); }

// AX = 1003h: BL = 01h blink, 00h sixteen background colours.
inline void BiosSetBlink(Pc& pc, bool blink) { SetBlink(pc.video, blink); }

// A write to the text buffer at B800:(2 * cell): the character, then its
// attribute.
inline void BiosPutCell(Pc& pc, int cell, uint8_t character, uint8_t attribute) {
  WriteTextCell(pc.video, cell, character, attribute);
}

// OUT port, value: the adapter's registers that have no BIOS service.
inline void BiosPortWrite(Pc& pc, uint16_t port, uint8_t value) { VideoPortWrite(pc.video, port, value); }

// AH = 0Ch: the pixel at column x, row y of display page 0 := colour. Called
// once a pixel, so it is inline down to the adapter's memory.
inline void BiosPutPixel(Pc& pc, int16_t x, int16_t y, uint8_t color) { VideoBiosWritePixel(pc.video, color, 0, x, y); }

// AX = 1012h: DAC entries first .. first + count - 1 := the red, green, blue
// triples of `table`, in that order.
inline void BiosSetDacBlock(Pc& pc, int16_t first, int16_t count, const uint8_t* table) {
  VideoBiosSetDacBlock(pc.video, first, count, table);
}

}  // namespace retroview
