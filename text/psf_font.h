#pragma once
// The Linux console's PSF fonts (versions 1 and 2, gzipped or not) as a text
// mode's character generator: the glyphs put in code page 437's order by the
// font's Unicode table, so that a font made for any code page serves.
#include <bitset>
#include <cstdint>
#include <span>
#include <string>

#include "io/result.h"
#include "render/text/glyph_font.h"

namespace retroview {

// A font of eight dots a row read from its bytes (LoadPsfFont unpacks a
// gzipped file first). Codes the
// font has no glyph for are blank, and marked in `missing`.
struct PsfFont {
  GlyphFont font;
  std::bitset<256> missing;
};

Result<PsfFont> ParsePsfFont(std::span<const uint8_t> bytes);
Result<PsfFont> LoadPsfFont(const std::string& path);

// The console font of a cell height (8, 14 or 16) that the text modes use
// unless told otherwise, from the system's console fonts.
std::string DefaultTextFontPath(int height);

// The text modes' font of a cell height: the system's console font, its
// missing glyphs made up (the blocks and shades drawn as what they are,
// others taken from the font of another height, row by row).
Result<GlyphFont> LoadTextFont(int height);

}  // namespace retroview
