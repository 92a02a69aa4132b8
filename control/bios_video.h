#pragma once
// The two video BIOS services the 256-colour road draws with (interrupt 10h).
// Neither gives anything back, and the road looks for no failure.
#include <cstdint>

#include "pc/hardware/video_bios.h"

namespace retroview {

// AH = 0Ch: the pixel at column x, row y of display page 0 := colour. Called
// once a pixel, so it is inline down to the adapter's memory.
inline void BiosPutPixel(Pc& pc, int16_t x, int16_t y, uint8_t colour) {
  VideoBiosWritePixel(pc, colour, 0, x, y);
}

// AX = 1012h: DAC entries first .. first + count - 1 := the red, green, blue
// triples of `table`, in that order.
inline void BiosSetDacBlock(Pc& pc, int16_t first, int16_t count, const uint8_t* table) {
  VideoBiosSetDacBlock(pc, first, count, table);
}

}  // namespace retroview
