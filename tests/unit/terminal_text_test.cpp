// A text screen as a terminal's text: each line placed and cleared after
// its cells, the colours as SGR numbers (a new one only where the
// attribute changes), bit 7 blink or the bright background, cut to the
// terminal's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "studio/terminal/terminal_text.h"

namespace retroview {
namespace {

VideoAdapter TextScreen40() {
  VideoAdapter adapter;
  SetAdapterMode(adapter, VideoMode::text_cga_40x25);
  for (int cell = 0; cell < 40 * 25; ++cell) WriteTextCell(adapter, cell, ' ', 0x00);
  return adapter;
}

TEST(TerminalText, CellsAsTheTerminalsText) {
  VideoAdapter screen = TextScreen40();
  WriteTextCell(screen, 0, 'A', 0x1E);   // yellow on blue
  WriteTextCell(screen, 1, 0xDB, 0x1E);  // the same attribute: no new SGR
  WriteTextCell(screen, 2, 0xB0, 0xC4);  // red on red, blinking
  WriteTextCell(screen, 40, 0x01, 0x70);
  const std::string blink =
      "\x1b[1;1H\x1b[0;93;44mA\u2588\x1b[0;31;41;5m\u2591\x1b[0;30;40m \x1b[0m\x1b[K"
      "\x1b[2;1H\x1b[0;30;47m\u263A\x1b[0;30;40m   \x1b[0m\x1b[K";
  EXPECT_EQ(TextScreenForTerminal(screen, 4, 2), blink);
  SetBlink(screen, false);
  EXPECT_EQ(TextScreenForTerminal(screen, 3, 1), "\x1b[1;1H\x1b[0;93;44mA\u2588\x1b[0;31;101m\u2591\x1b[0m\x1b[K")
      << "bit 7 the bright background";
  EXPECT_EQ(TextScreenForTerminal(screen, 0, 0), "");
  const std::string whole = TextScreenForTerminal(screen, 80, 60);
  EXPECT_EQ(std::count(whole.begin(), whole.end(), 'K'), 25) << "no more rows than the screen's";
  VideoAdapter graphics;
  SetAdapterMode(graphics, VideoMode::vga_640x480);
  EXPECT_EQ(TextScreenForTerminal(graphics, 80, 25), "") << "no text mode";
}

}  // namespace
}  // namespace retroview
