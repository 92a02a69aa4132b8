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

// Which glyphs a picture shown in a text mode is drawn with: all 256, or the
// blocks and shades alone (no letters).
enum class TextGlyphs : uint8_t { all, blocks };

struct PictureLook {
  PaletteRule colors = PaletteRule::popular;
  Dither dither = Dither::ordered;
  // The text modes': the glyphs, and attribute bit 7 as the background's
  // intensity (sixteen backgrounds) instead of blink (eight).
  TextGlyphs text_glyphs = TextGlyphs::all;
  bool bright_background = false;
  friend bool operator==(const PictureLook&, const PictureLook&) = default;
};

}  // namespace retroview
