#pragma once
// A text screen as the adapter's text buffer holds it: a character code and
// an attribute for every cell, row by row. The attribute's low nibble is the
// foreground colour, bits 6..4 the background, bit 7 blink or, with the
// bright background set, the background's intensity.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace retroview {

struct TextCell {
  uint8_t character = 0x20;
  uint8_t attribute = 0x07;
  bool operator==(const TextCell&) const = default;
};

struct TextScreen {
  int columns = 80;
  int rows = 25;
  std::vector<TextCell> cells;  // columns * rows, row by row

  TextCell& at(int column, int row) { return cells[static_cast<std::size_t>(row * columns + column)]; }
  const TextCell& at(int column, int row) const { return cells[static_cast<std::size_t>(row * columns + column)]; }
};

// How the adapter turns cells into pixels beside the font: eight or nine
// dots a cell (the VGA's nine repeat the eighth for the line characters
// C0h..DFh, so that lines join), and what attribute bit 7 means.
struct TextLook {
  int cell_width = 8;
  bool bright_background = false;
};

inline uint8_t ForegroundOf(uint8_t attribute) { return attribute & 0x0F; }
inline uint8_t BackgroundOf(uint8_t attribute, const TextLook& look) {
  return look.bright_background ? static_cast<uint8_t>(attribute >> 4) : static_cast<uint8_t>((attribute >> 4) & 7);
}
inline bool Blinks(uint8_t attribute, const TextLook& look) { return !look.bright_background && (attribute & 0x80); }

}  // namespace retroview
