/*
 * Writes the width and height as 16-bit little-endian numbers, then the pixels unchanged; a width
 * of 640 (0x0280) goes out as 80 02.
 */
#include "tools/rgbconv/encode.h"

namespace rgbconv {

void EncodeRgb(const Picture& picture, PendingOutput& output) {
  const auto width = uint16_t(picture.width_px);
  const auto height = uint16_t(picture.height_px);
  const uint8_t header[4] = {uint8_t(width & 0xff), uint8_t(width >> 8), uint8_t(height & 0xff),
                             uint8_t(height >> 8)};
  WriteOutput(output, header, sizeof header);
  WriteOutput(output, picture.rgb.data(), picture.rgb.size());
}

}  // namespace rgbconv
