/*
 * Draws one line of text with FreeType into a map of one byte per pixel, rows from the top, 1
 * where there is ink. A first pass finds the widest advance, which becomes the cell width for the
 * whole line; a second renders each glyph in monochrome and sets it on a shared baseline.
 */
#include "window/font_rendering.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace retroview::testing {

RenderedLine RenderLine(const std::string& font_file, const std::string& text) {
  RenderedLine line;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    line.error = "FreeType does not start";
    return line;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(library, font_file.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    line.error = "FreeType cannot open " + font_file;
    return line;
  }
  if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
  const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
  const int descender = static_cast<int>(-(face->size->metrics.descender >> 6));
  int advance = 0;
  for (const char c : text) {
    if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_DEFAULT) != 0) continue;
    advance = std::max<int>(advance, static_cast<int>(face->glyph->advance.x >> 6));
  }
  line.width = advance * static_cast<int>(text.size());
  line.height = ascender + descender;
  line.lit.assign(static_cast<size_t>(line.width) * static_cast<size_t>(line.height), 0);
  for (size_t i = 0; i < text.size(); ++i) {
    if (FT_Load_Char(face, static_cast<unsigned char>(text[i]), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
      line.error = std::string("FreeType has no glyph for ") + text[i];
      break;
    }
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row)
      for (unsigned column = 0; column < bitmap.width; ++column) {
        // Eight pixels a byte, leftmost in the highest bit: column 10 is bit 5 of byte 1. The row
        // is made signed because pitch can be negative.
        const uint8_t byte = bitmap.buffer[static_cast<int>(row) * bitmap.pitch + static_cast<int>(column / 8)];
        if (((byte >> (7 - column % 8)) & 1) == 0) continue;
        const int x = static_cast<int>(i) * advance + glyph->bitmap_left + static_cast<int>(column);
        const int y = ascender - glyph->bitmap_top + static_cast<int>(row);
        // Without the check on x, ink past the line's side would land in a neighbouring row.
        if (x >= 0 && x < line.width && y >= 0 && y < line.height)
          line.lit[static_cast<size_t>(y) * static_cast<size_t>(line.width) + static_cast<size_t>(x)] = 1;
      }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return line;
}

}  // namespace retroview::testing
