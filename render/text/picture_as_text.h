#pragma once
// A picture drawn in text: for every cell, the glyph and the two colours of
// the sixteen whose rendering comes nearest the picture's cell as the eye
// sees it (in linear light, both blurred a little, so that the shades and
// fine glyphs count as the mixtures they look like from a step away).
#include <array>
#include <cstdint>
#include <span>

#include "render/text/glyph_font.h"
#include "render/text/text_screen.h"

namespace retroview {

// Which glyphs a picture may be drawn with: all 256, or the blocks and
// shades alone (no letters).
enum class TextGlyphs : uint8_t { all, blocks };

struct TextPicture {
  int width = 0, height = 0;       // columns * cell width by rows * font height
  std::span<const uint8_t> rgb;    // width * height * 3 bytes, sRGB
};

// `colors` are the sixteen text colours as 0xRRGGBB.
TextScreen PictureAsText(const TextPicture& picture, const GlyphFont& font, const TextLook& look,
                         const std::array<uint32_t, 16>& colors, TextGlyphs glyphs = TextGlyphs::all);

}  // namespace retroview
