/*
 * Builds the picture's histogram by adding to cells that must already be allocated and zeroed.
 */
#include "render/palette/count_image_colors.h"

#include <array>

#include "image/image_pixels.h"

namespace retroview {

void CountImageColors(Pc& pc, ImageInput& image, ColorCube& cube, int16_t divisor) {
  // Three divisions a pixel become three look-ups.
  std::array<uint8_t, 256> cube_index{};
  // With divisor 8, value 255 gives 31, the cube's last index; with 64, 3.
  for (int v = 0; v < 256; ++v) cube_index[v] = static_cast<uint8_t>(v / divisor);
  ForEachImagePixel(pc, image, [&](int, int, const uint8_t* rgb) {
    ++CubeCell(cube, cube_index[rgb[0]], cube_index[rgb[1]], cube_index[rgb[2]]);
  });
}

}  // namespace retroview
