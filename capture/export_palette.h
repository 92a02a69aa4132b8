#pragma once
// The colours the screen shows, as palette files for paint programs and
// palette tools: as many entries as the mode has colours (2, 16, 256), in
// colour-number order, each channel the 8-bit value the screenshot's palette
// has (the DAC's 6 bits widened so that 63 is 255).
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/hardware/video_adapter.h"

namespace retroview {

// GIMP's text palette: the header with `name`, then "R G B<TAB>Index N" a line.
std::vector<uint8_t> GimpPalette(const VideoAdapter& adapter, std::string_view name);

// One colour a line as six lowercase hex digits, rrggbb.
std::vector<uint8_t> HexPalette(const VideoAdapter& adapter);

// JASC's text palette: "JASC-PAL", "0100", the count, then "R G B" a line,
// lines ended by CR LF as the programs that read it wrote them.
std::vector<uint8_t> JascPalette(const VideoAdapter& adapter);

// Adobe's colour table: always 772 bytes, 256 r,g,b triples (black after the
// mode's colours), the count of colours and the transparent colour (0xFFFF:
// none), both big-endian.
std::vector<uint8_t> AdobePalette(const VideoAdapter& adapter);

}  // namespace retroview
