#pragma once
// The adapter's video memory as a real PC holds it, in the BSAVE form that
// period BASIC's BLOAD reads (0xFD, then segment, offset and length as
// little-endian 16-bit numbers, then the bytes), so that the picture can be
// shown on the machine itself:
//   Hercules 720x348  B000:0000, 32768 bytes: four banks of 2000h, row y at
//                     2000h * (y mod 4) + 90 * (y div 4), 1 bit a pixel
//   CGA 640x200       B800:0000, 16384 bytes: even rows from 0000h, odd rows
//                     from 2000h, 80 bytes a row, 1 bit a pixel
//   EGA/VGA 16 colours A000:0000, one file a plane: plane n holds bit n of
//                     every colour number, 80 bytes a row (28000 bytes for
//                     640x350, 38400 for 640x480; 40 a row for 320x200)
//   VGA 320x200       A000:0000, 64000 bytes, a byte a pixel
// The leftmost pixel of a byte is its high bit; the bytes between banks are 0.
// The colour registers are not memory, so they come as raw files beside it:
// the sixteen palette registers (16 bytes of 6-bit EGA values) for the
// sixteen-colour modes, the DAC (256 x r,g,b, 768 bytes of 6-bit values) for
// VGA 320x200, and for VGA 640x480 too where its DAC no longer holds what the
// mode set put there (the registers then name DAC entries). The two-colour
// modes show black and white and have none.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/hardware/video_adapter.h"

namespace retroview {

// One file of an export: its name is the export's base name followed by
// `suffix`.
struct ExportFile {
  std::string suffix;
  std::vector<uint8_t> bytes;
};

// The files of the adapter's mode, with these suffixes:
//   Hercules, CGA     .vram.bsv
//   EGA, VGA 16       .plane0.bsv .plane1.bsv .plane2.bsv .plane3.bsv .palette
//                     (and .dac on the VGA, where a program loaded it)
//   VGA 320x200       .vram.bsv .dac
// Throws std::invalid_argument outside a graphics mode.
std::vector<ExportFile> VramFiles(const VideoAdapter& adapter);

// `bytes` in the BSAVE form, to be loaded at segment:offset. At most 65535
// bytes (one segment less one byte, as the length field holds).
std::vector<uint8_t> BsaveImage(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes);

}  // namespace retroview
