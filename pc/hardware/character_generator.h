#pragma once
// The video adapter's character generator: the fonts its text modes draw
// their cells in, 8, 14 and 16 lines high. The host hands them to the
// machine; without them a text mode's cells are drawn blank.
#include "render/text/glyph_font.h"

namespace retroview {

struct CharacterGenerator {
  GlyphFont font8, font14, font16;

  const GlyphFont* FontOfHeight(int height) const {
    return height == 8 ? &font8 : height == 14 ? &font14 : height == 16 ? &font16 : nullptr;
  }
};

}  // namespace retroview
