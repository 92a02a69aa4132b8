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
#include <cstddef>
#include <cstdint>
#include <vector>

namespace retroview {

// The picture's colours on a cube: how many pixels fell into each cell and
// the sum of their exact colours, so that a cell stands for the mean of its
// pixels rather than for its centre. For a palette of many entries the cube
// has 128 levels a channel, and only the cells met are kept, in a table of
// open addressing (at most half full), so that a picture of a few thousand
// colours costs a few thousand cells, not two million; for a few entries it
// has 32 levels, held whole.
struct HistogramCell {
  uint32_t key = 0;  // the cell's number plus one; 0 for an empty slot
  uint32_t count = 0;
  std::array<uint64_t, 3> sum{};
};

inline constexpr int kFineBits = 7;    // the levels of the fine cube: 1 << this
inline constexpr int kCoarseBits = 5;  // and of the coarse one

struct ColorHistogram {
  // For a palette of `colors` entries (more than 16: the fine cube).
  explicit ColorHistogram(int colors = 256);
  std::vector<HistogramCell> slots;  // the fine cube's cells met
  size_t cells = 0;                  // slots in use
  uint32_t last_key = 0;             // the previous pixel's cell, which the next one often shares
  size_t last_slot = 0;
  std::vector<uint32_t> counts;  // the coarse cube's cells, whole (empty for the fine cube)
  std::vector<std::array<uint64_t, 3>> sums;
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
// distinct cells. The k-means rounds look for each colour's nearest centre
// on up to `threads` threads; the palette is the same on any number.
PickedPalette PickPalette(const ColorHistogram& histogram, PaletteSpace space, int colors, int threads = 1);

// What entry i shows, as 0xRRGGBB.
uint32_t PickedColorRgb(const PickedPalette& palette, PaletteSpace space, int i);

}  // namespace retroview
