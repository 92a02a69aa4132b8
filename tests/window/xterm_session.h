#pragma once
// xterm on the private display, started as a VT340 (which draws sixel
// images) or as a terminal of text alone, running a shell command: a terminal with pictures as a user of
// the terminal studio has one. Its cells are those of the server's own
// "fixed" font, 6 x 13 pixels, so that the terminal's pixels are known.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "window/x_display.h"

namespace retroview::testing {

inline constexpr int kFixedCellWidth = 6, kFixedCellHeight = 13;

// The background of the terminal: no colour a picture drawn in it can have
// (a sixel colour's channels are whole percentages of 255, and none is 1),
// so that the picture's edges can be found in a capture.
inline constexpr uint32_t kXtermBackground = 0x400140;

struct XtermOptions {
  int columns = 80, rows = 24;
  // X resources beyond those that make it a VT340 with sixel images, as
  // "XTerm*name: value".
  std::vector<std::string> resources;
  // Changes to the environment the command runs in (the viewer's own
  // settings are unset unless given).
  std::map<std::string, std::optional<std::string>> env;
  // A VT340 that draws sixel images; false: a terminal of text alone (what
  // a VT100 answers to the device attributes), in UTF-8.
  bool pictures = true;
};

class XtermSession {
 public:
  // Starts xterm running `sh -c command` in `dir`; the window is waited for
  // by Window().
  XtermSession(const VirtualDisplay& display, const std::string& dir, const XtermOptions& options,
               const std::string& command);
  ~XtermSession();  // ends xterm if it still runs
  XtermSession(const XtermSession&) = delete;
  XtermSession& operator=(const XtermSession&) = delete;

  // The id of xterm's window once it is shown; "" when xterm ended first or
  // the patience was used up.
  std::string Window();
  // Types the keys (xdotool's key names) into the window as its keyboard.
  void Type(const std::vector<std::string>& keys);
  // What xterm said on its standard error so far (a resource it did not
  // know, a font it could not load).
  std::string Err() const;
  bool Running();

 private:
  const VirtualDisplay& display_;
  pid_t pid_ = -1;
  std::string window_, err_path_;
};

}  // namespace retroview::testing
