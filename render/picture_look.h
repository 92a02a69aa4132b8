#pragma once
// How a road brings the picture's colours to the screen's: which palette a
// palette road takes, and how every road mixes the colours it has. The
// dialogue keeps the first of each, its own rules; the command line and the
// studio choose.
#include <cstdint>

namespace retroview {

enum class PaletteRule : uint8_t {
  popular,  // the most frequent cells of the counting grid
  picked,   // chosen for the picture within the adapter's colour space (picked_palette.h)
};

enum class Dither : uint8_t {
  ordered,    // the 8x8 Bayer thresholds
  diffusion,  // Floyd-Steinberg, serpentine, in linear light
  none,       // the nearest colour
};

struct PictureLook {
  PaletteRule colors = PaletteRule::popular;
  Dither dither = Dither::ordered;
  friend bool operator==(const PictureLook&, const PictureLook&) = default;
};

}  // namespace retroview
