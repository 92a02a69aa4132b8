/*
 * Builds one string that repaints a text mode's cells on a terminal. TextScreenForTerminal crops
 * the grid to the terminal and walks it row by row, calling Sgr only where the attribute changes.
 */
#include "studio/terminal/terminal_text.h"

#include <algorithm>

#include "render/text/code_page_437.h"
#include "render/text/text_screen.h"

namespace retroview {
namespace {

// The attribute's colours as SGR parameters, from a reset: bit 7 the
// background's intensity with the bright background, else blink.
std::string Sgr(uint8_t attribute, const TextLook& look) {
  const int foreground = ForegroundOf(attribute), background = BackgroundOf(attribute, look);
  // Foreground 15 on background 1 gives "0;97;44": 90 + 7, and 40 + 4 as blue is the terminal's
  // colour 4.
  std::string sgr = "\x1b[0;" + std::to_string((foreground >= 8 ? 90 : 30) + TerminalColorOf(foreground)) + ";" +
                    std::to_string((background >= 8 ? 100 : 40) + TerminalColorOf(background));
  if (Blinks(attribute, look)) sgr += ";5";
  return sgr + "m";
}

}  // namespace

std::string TextScreenForTerminal(const VideoAdapter& screen, int columns, int rows) {
  const TextGeometry* text = FindTextGeometry(screen.mode);
  // Each cell takes two bytes, so 80 x 25 needs 4000; shorter memory also gives "".
  if (text == nullptr || screen.text_memory.size() < static_cast<size_t>(2 * text->columns * text->rows)) return "";
  const TextLook look{text->cell_width, screen.bright_background};
  const int shown_rows = std::min(text->rows, std::max(rows, 0));
  const int shown_columns = std::min(text->columns, std::max(columns, 0));
  std::string out;
  for (int row = 0; row < shown_rows; ++row) {
    out += "\x1b[" + std::to_string(row + 1) + ";1H";
    // No byte equals -1, so the first cell sends its colours again after the last line's reset.
    int attribute = -1;  // none set on this line yet
    for (int column = 0; column < shown_columns; ++column) {
      // Steps by the mode's full width, not the shown one, so a narrow terminal only loses cells
      // on the right.
      const size_t at = 2 * static_cast<size_t>(row * text->columns + column);
      const uint8_t character = screen.text_memory[at], cell_attribute = screen.text_memory[at + 1];
      if (cell_attribute != attribute) out += Sgr(cell_attribute, look);
      attribute = cell_attribute;
      AppendCodePage437(out, character);
    }
    out += "\x1b[0m\x1b[K";
  }
  return out;
}

}  // namespace retroview
