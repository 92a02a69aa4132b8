/*
 * Paints a character screen into a row-major buffer of one colour byte per pixel, cell by cell:
 * the attribute gives a cell's two colours, and the font decides which dots take the foreground.
 */
#include "render/text/draw_text.h"

#include <cstddef>

namespace retroview {

TextPixels DrawText(const TextScreen& screen, const GlyphFont& font, const TextLook& look, bool blink_on) {
  TextPixels out;
  out.width = screen.columns * look.cell_width;
  out.height = screen.rows * font.height;
  out.colors.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int row = 0; row < screen.rows; ++row) {
    for (int column = 0; column < screen.columns; ++column) {
      const TextCell cell = screen.at(column, row);
      const uint8_t background = BackgroundOf(cell.attribute, look);
      // In the blink's off phase the glyph is painted in its own background colour, so it vanishes
      // while the cell is still filled.
      const uint8_t foreground = Blinks(cell.attribute, look) && !blink_on ? background : ForegroundOf(cell.attribute);
      for (int y = 0; y < font.height; ++y) {
        uint8_t* line = out.colors.data() +
                        static_cast<std::size_t>(row * font.height + y) * static_cast<std::size_t>(out.width) +
                        static_cast<std::size_t>(column * look.cell_width);
        for (int x = 0; x < look.cell_width; ++x)
          line[x] = DotLit(font, cell.character, x, y) ? foreground : background;
      }
    }
  }
  return out;
}

}  // namespace retroview
