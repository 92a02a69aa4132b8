#pragma once
// The adapter's text mode drawn: each cell's glyph in its foreground colour
// on its background, as colour numbers 0..15, a byte a pixel.
#include <cstdint>
#include <vector>

#include "render/text/glyph_font.h"
#include "render/text/text_screen.h"

namespace retroview {

struct TextPixels {
  int width = 0, height = 0;
  std::vector<uint8_t> colors;  // width * height colour numbers
};

// `blink_on` is the blink phase: while it is off, the blinking cells show
// their background alone, as the adapter's blink did.
TextPixels DrawText(const TextScreen& screen, const GlyphFont& font, const TextLook& look, bool blink_on = true);

}  // namespace retroview
