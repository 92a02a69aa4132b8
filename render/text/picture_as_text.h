#pragma once
// A picture drawn in text: for every cell, the glyph and the two colours of
// the sixteen whose rendering comes nearest the picture's cell as the eye
// sees it (in linear light, both blurred a little, so that the shades and
// fine glyphs count as the mixtures they look like from a step away).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/picture_look.h"
#include "render/text/glyph_font.h"
#include "render/text/text_screen.h"

namespace retroview {

// A glyph as a cell's dots: which are lit, and how much of each dot is lit
// once blurred, with the sums the colour choice needs.
struct GlyphShape {
  uint8_t character = 0;
  std::vector<int> lit;                            // the lit dots' offsets in the cell
  std::vector<float> seen;                         // blurred, a value a dot
  float lit_lit = 0, lit_dark = 0, dark_dark = 0;  // the sums of m*m, m*(1-m), (1-m)*(1-m)
  int inverse = -1;                                // the shape with every dot the other way, if any
};

// Chooses the cells of one row of cells at a time, from the picture's rows
// that row covers, so that a road keeps one cell's height of rows.
class TextCellChooser {
 public:
  // `colors` are the sixteen text colours as 0xRRGGBB.
  TextCellChooser(const GlyphFont& font, const TextLook& look, const std::array<uint32_t, 16>& colors,
                  TextGlyphs glyphs);

  // `band` is font height rows of `width_px` pixels, three sRGB bytes each;
  // gives width_px / cell width cells.
  std::vector<TextCell> CellRow(std::span<const uint8_t> band, int width_px) const;

 private:
  // Of the cells that look exactly alike, the one a choice always lands on.
  TextCell Canonical(size_t shape, size_t foreground, size_t background) const;

  int cell_width_, cell_height_, backgrounds_;
  std::array<std::array<float, 3>, 16> palette_{};
  std::vector<GlyphShape> shapes_;
};

// A whole picture of columns * cell width by rows * font height pixels.
TextScreen PictureAsText(int width_px, int height_px, std::span<const uint8_t> rgb, const GlyphFont& font,
                         const TextLook& look, const std::array<uint32_t, 16>& colors, TextGlyphs glyphs);

}  // namespace retroview
