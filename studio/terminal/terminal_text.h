#pragma once
// A text mode's screen in a terminal that draws no pictures: its cells as
// the terminal's own text, each glyph of code page 437 as its Unicode
// counterpart and its two colours as the terminal's sixteen (SGR 30-37 and
// 90-97 for the foreground, 40-47 and 100-107 for the background), blink as
// the terminal's own blink. Any terminal of sixteen colours shows it.
#include <string>

#include "pc/hardware/video_adapter.h"

namespace retroview {

// The terminal's colour (0..7, of black, red, green, yellow, blue, magenta,
// cyan, white) of a text colour's low three bits (black, blue, green, cyan,
// red, magenta, brown, light grey): the PC's order has blue and red the
// other way round.
constexpr int TerminalColorOf(int pc_color) {
  constexpr int kTerminalOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kTerminalOrder[pc_color & 7];
}

// The screen's rows from the top, at most `rows` of them and `columns`
// cells of each, as what draws them from the terminal's top-left corner:
// every line placed, its cells, the rest of the line cleared. "" for a
// screen that is no text mode's.
std::string TextScreenForTerminal(const VideoAdapter& screen, int columns, int rows);

}  // namespace retroview
