#pragma once
// The screen as a PCX file, the paint format of the adapters' own time, in
// the layout each adapter's screen had: version 5, run-length encoded,
//   two-colour modes   1 bit, 1 plane; the header's palette black, white
//   sixteen colours    4 planes of 1 bit (the EGA/VGA planar form); the
//                      header's palette the sixteen colours shown now
//   256 colours        8 bits, 1 plane; the 256 colours shown now after the
//                      pixels (0x0C, then 768 bytes)
// always in colour-number order, every line a whole even number of bytes.
//
// HRes and VRes hold dots per inch in the ratio of the screen's pixel aspect
// (3W:4H, as the screenshot's pHYs), so that readers that honour them show
// the picture 4:3: the reduced ratio times the smallest whole number that
// brings both to 72 or more (Hercules 135x87, CGA 180x75, EGA 144x105,
// VGA 72x72, VGA 320x200 90x75).
#include <cstdint>
#include <vector>

#include "pc/hardware/video_adapter.h"

namespace retroview {

struct PcxResolution {
  uint16_t horizontal_dpi = 72, vertical_dpi = 72;
  friend constexpr bool operator==(const PcxResolution&, const PcxResolution&) = default;
};

PcxResolution PcxResolutionOf(int width_px, int height_px);

// The file's bytes. Throws std::invalid_argument outside a graphics mode.
std::vector<uint8_t> ScreenPcx(const VideoAdapter& adapter);

}  // namespace retroview
