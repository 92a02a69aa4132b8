#pragma once
// Ordered dithering for a small fixed palette (4 or 16 colours), with the
// same 8x8 thresholds as every other mode so that the texture is the
// period's. Each pixel's colour is written as a mix of two palette colours:
// of all pairs (a colour with itself included) the one whose mix comes
// nearest to it, of equally near ones the pair nearer together. The mix
// is the point of the line between the two nearest the colour, in steps of
// 1/64; the pixel shows the brighter colour where its threshold is below that
// many steps, the darker one elsewhere. So a flat colour between two palette
// colours shows both in the proportion of its place between them, a colour of
// the palette shows only itself, and a grey ramp on a palette with greys
// brightens column by column as the two-colour mode's does.
//
// The pair of a colour is kept in a table of 64 levels a channel, filled as
// colours come; the mix itself is taken from the pixel's own colour.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/dither_matrix.h"

namespace retroview {

struct PairMixDither {
  int num_colors = 0;
  std::array<std::array<int32_t, 3>, 16> colors{};  // the palette, 0..255 a channel
  // Per cell of 64x64x64: the pair as (darker << 4) | brighter, or kUnknown.
  std::vector<uint8_t> pair_of_cell;
  std::vector<uint8_t> known;  // a bit a cell
};

// The palette as the screen shows it (0xRRGGBB), at most 16 colours.
PairMixDither MakePairMixDither(const uint32_t* screen_colors, int num_colors);

// The pair (darker, brighter) for a colour.
struct ColorPair {
  uint8_t dark = 0, bright = 0;
};
ColorPair ChoosePair(const PairMixDither& dither, const int32_t rgb[3]);

// How many of the 64 thresholds show the brighter colour, for `rgb` mixed of
// the pair: 0 .. 64.
int BrightSteps(const PairMixDither& dither, ColorPair pair, const int32_t rgb[3]);

// How far the mix that stands for `rgb` is from it (the weighted square of
// the difference): what the eye, seeing the mix from afar, cannot be shown.
int64_t MixShortfall(const PairMixDither& dither, const int32_t rgb[3]);

// The colour number of the pixel at column x, row y.
inline uint8_t PairMixColor(PairMixDither& dither, int x, int y, const uint8_t* rgb) {
  const int32_t color[3] = {rgb[0], rgb[1], rgb[2]};
  const size_t cell = (std::size_t{rgb[0]} >> 2 << 12) | (std::size_t{rgb[1]} >> 2 << 6) | (std::size_t{rgb[2]} >> 2);
  ColorPair pair;
  if ((dither.known[cell >> 3] >> (cell & 7)) & 1u) {
    pair = {static_cast<uint8_t>(dither.pair_of_cell[cell] >> 4), static_cast<uint8_t>(dither.pair_of_cell[cell] & 15)};
  } else {
    // The cell's centre decides, so that every colour of it gets the same pair.
    const int32_t centre[3] = {(rgb[0] & ~3) + 2, (rgb[1] & ~3) + 2, (rgb[2] & ~3) + 2};
    pair = ChoosePair(dither, centre);
    dither.pair_of_cell[cell] = static_cast<uint8_t>(pair.dark << 4 | pair.bright);
    dither.known[cell >> 3] = static_cast<uint8_t>(dither.known[cell >> 3] | (1u << (cell & 7)));
  }
  if (pair.dark == pair.bright) return pair.dark;
  return DitherThreshold(x, y) < BrightSteps(dither, pair, color) ? pair.bright : pair.dark;
}

}  // namespace retroview
