#pragma once
// The palette chosen for the picture within the adapter's own colour space:
// any colours of the VGA's DAC (6 bits a channel), or sixteen of the EGA's 64
// colour values. Unlike the popularity list, which keeps the most frequent
// cells of a coarse grid and so loses a small area of a strongly different
// colour to a dozen shades of the background, the choice minimises how far
// the picture's colours lie from the palette, as the eye sees it (Oklab):
// the colours are split into boxes, the box that holds the most error first,
// and the boxes' centres refined by k-means. A cell's weight grows more
// slowly than its count, so that rare distinct colours keep a say.
#include <array>
#include <cstdint>
#include <vector>

#include "render/palette/color_cube.h"

namespace retroview {

// The picture's colours on the 32-level cube: how many pixels fell into each
// cell and the sum of their exact colours, so that a cell stands for the
// mean of its pixels rather than for its centre.
struct ColorHistogram {
  std::vector<uint32_t> counts = std::vector<uint32_t>(kCubeCells, 0);
  std::vector<std::array<uint64_t, 3>> sums = std::vector<std::array<uint64_t, 3>>(kCubeCells);
};

void CountHistogramRow(ColorHistogram& histogram, const uint8_t* rgb, int num_pixels);

enum class PaletteSpace : uint8_t {
  dac,  // 6-bit red, green, blue levels, shown as DacLevelTo8Bit of each
  ega,  // 6-bit EGA colour values, shown as EgaColorRgb
};

struct PickedPalette {
  int size = 0;  // entries in use; the others are black
  std::array<std::array<uint8_t, 3>, 256> dac{};
  std::array<uint8_t, 16> ega{};
};

// `colors` entries at most (16 for the EGA); fewer when the picture has fewer
// distinct cells.
PickedPalette PickPalette(const ColorHistogram& histogram, PaletteSpace space, int colors);

// What entry i shows, as 0xRRGGBB.
uint32_t PickedColorRgb(const PickedPalette& palette, PaletteSpace space, int i);

}  // namespace retroview
