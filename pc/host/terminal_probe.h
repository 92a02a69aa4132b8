#pragma once
// What a terminal can show, asked of the terminal itself: whether it draws
// sixel images (attribute 4 in its answer to the primary device attributes,
// ESC [ c), whether it speaks the kitty graphics protocol (it answers the
// query ESC _ G i=31 ... with OK), and the pixel size of a character cell
// (ESC [ 16 t; else the window's pixels, ESC [ 14 t, over its cells). The
// device attributes are asked last: every terminal answers them, and answers
// in order, so their answer ends the wait also where the others go unheard.
#include <chrono>
#include <string>
#include <string_view>

namespace retroview {

enum class TerminalGraphics { none, sixel, kitty };

struct TerminalAnswers {
  bool device_attributes = false;  // the terminal answered ESC [ c
  bool sixel = false;
  bool kitty = false;
  int cell_width_px = 0, cell_height_px = 0;      // from ESC [ 6 ; h ; w t
  int window_width_px = 0, window_height_px = 0;  // from ESC [ 4 ; h ; w t
  // The largest sixel image the terminal shows, from ESC [ ? 2 ; 0 ; w ; h S
  // (larger ones it drops whole); zero where it did not say.
  int sixel_width_px = 0, sixel_height_px = 0;
};

// The queries, in the order they are sent.
std::string TerminalQueries();

// Reads the answers out of what the terminal sent back (keys typed meanwhile
// may be mixed in; they are passed over).
TerminalAnswers ParseTerminalAnswers(std::string_view answers);

// The protocol to draw with: kitty's where it answers (exact colours), else
// sixel, else none.
TerminalGraphics ChosenGraphics(const TerminalAnswers& answers);

struct CellSize {
  int width_px = 0, height_px = 0;
};

// The cell size from the answers, else the window's pixels shared among
// `columns` x `rows` cells; zero where neither is known.
CellSize CellSizeOf(const TerminalAnswers& answers, int columns, int rows);

// The question for the largest sixel image, with the device attributes
// after it for the answer every terminal gives. Asked only on the alternate
// screen: a terminal that does not know it may take it for a scroll.
std::string SixelSizeQuery();

// Sends `queries` (ending in the device attributes' ESC [ c) to the terminal
// on `out_fd` and reads its answers from `in_fd` in raw mode, waiting at most
// `patience` for them; the terminal's modes are given back before it
// returns. Nothing is asked (all answers empty) when either is not a
// terminal.
TerminalAnswers AskTerminal(int in_fd, int out_fd, std::string_view queries, std::chrono::milliseconds patience);

// AskTerminal with TerminalQueries().
TerminalAnswers ProbeTerminal(int in_fd, int out_fd, std::chrono::milliseconds patience);

}  // namespace retroview
