#pragma once
// A text mode's character generator: 256 glyphs of eight dots a row, a row a
// byte, the leftmost dot in bit 7, in code page 437's order.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace retroview {

struct GlyphFont {
  int height = 16;
  std::vector<uint8_t> rows;  // 256 * height bytes, glyph by glyph

  uint8_t Row(uint8_t character, int y) const { return rows[static_cast<std::size_t>(character * height + y)]; }
};

// Whether dot x (0..cell_width-1) of row y of a character is lit: the ninth
// dot of a nine-dot cell repeats the eighth for C0h..DFh and is dark else.
inline bool DotLit(const GlyphFont& font, uint8_t character, int x, int y) {
  if (x >= 8) return character >= 0xC0 && character <= 0xDF && (font.Row(character, y) & 1u);
  return (font.Row(character, y) >> (7 - x)) & 1u;
}

}  // namespace retroview
