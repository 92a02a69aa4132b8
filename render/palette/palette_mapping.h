#pragma once
// The colour number each pixel of the picture is drawn with, for a palette of
// any colours: the colours the screen shows for its colour numbers, and one of
// three ways of mixing them.
//
//   ordered    the 8x8 Bayer thresholds of the period pick, at each pixel, one
//              of a set of palette colours whose average in linear light is
//              the pixel's colour (a pattern dither in Knoll's way): the
//              texture stays that of the period; or, for the period's fixed
//              palettes, one of the two colours whose mix in light comes
//              nearest (pair_mix.h), so that a colour between two palette
//              colours shows those two alone, in the proportion of its light
//              between them, to the 64th
//   diffusion  Floyd-Steinberg error diffusion, serpentine (every other row
//              right to left), in linear light, where neighbouring pixels mix
//              as the eye mixes them: the error and the nearest colour are
//              both reckoned there
//   none       the nearest colour (Oklab)
//
// Results are kept for each colour met (on a grid of 6 bits a channel, or
// for the exact colour where the palette is denser than that grid), so that
// a picture costs about one search for each of its distinct colours.
#include <array>
#include <cstdint>
#include <vector>

#include "render/palette/color_space.h"
#include "render/palette/float4.h"
#include "render/palette/pair_mix.h"
#include "render/picture_look.h"

namespace retroview {

struct ScreenColors {
  int size = 0;
  std::array<Linear, 256> linear{};
  std::array<Lab, 256> lab{};
  std::array<int, 256> by_lightness{};  // the entries in order of Oklab lightness
  // A few entries' Lab channels four to a register (float4.h), the places
  // past the last entry too far to be taken: a palette of up to
  // kFewColors is searched whole, without branches.
  static constexpr int kFewColors = 32;
  std::array<Float4, kFewColors / 4> few_l{}, few_a{}, few_b{};
};

// `rgb` holds `size` colours (1..256) as 0xRRGGBB.
ScreenColors MakeScreenColors(const uint32_t* rgb, int size);

struct PaletteMapping {
  ScreenColors colors;
  Dither dither = Dither::ordered;
  int width_px = 0;
  std::vector<int16_t> nearest;  // by grid cell; -1 not yet known
  // kPatternSteps entries a grid cell (up to sixteen colours), or a colour
  // met in the order met (more colours: `pattern_keys` and `pattern_at` say
  // which colour's pattern is where)
  std::vector<uint8_t> patterns;
  std::vector<uint8_t> pattern_known;  // by grid cell
  std::vector<uint32_t> pattern_keys, pattern_at;
  std::vector<int32_t> pair_of_cell;  // ordered by pairs: an index into `pairs`; -1 not yet known
  std::vector<PairMix> pairs;
  std::vector<Linear> errors;  // diffusion: this row's and the next row's, two pixels wider
};

inline constexpr int kPatternSteps = 16;

// How the ordered dither mixes: patterns of several entries (a palette
// chosen for the picture, dense where the picture is) or pairs (a fixed
// palette, whose few colours lie far apart).
enum class OrderedMix : uint8_t { patterns, pairs };

PaletteMapping MakePaletteMapping(const ScreenColors& colors, Dither dither, int width_px,
                                  OrderedMix mix = OrderedMix::patterns);

// The colour numbers (indices into the screen colours) of row y, whose
// `num_pixels` pixels (at most the mapping's width) are in `rgb`, into `out`.
// Rows must come in order, from row 0, for the diffusion.
void MapRow(PaletteMapping& mapping, int y, const uint8_t* rgb, int num_pixels, uint8_t* out);

// Makes the dither patterns of the colours given (0xRRGGBB, each once) on up
// to `threads` threads, so that MapRow finds them made: the screen is the
// same as without, only sooner. A mapping without patterns is left alone.
void PreparePatterns(PaletteMapping& mapping, const std::vector<uint32_t>& colors, int threads);

// The entry nearest to a colour in Oklab; ties to the lower index.
int NearestScreenColor(const ScreenColors& colors, const Lab& color);

}  // namespace retroview
