#pragma once
// The monitor window as the machine uses it: shows the adapter's screen as a
// CRT of the time showed it (4:3, crisp pixels). It never changes the
// adapter, it only looks at it. The window itself is drawn by the window
// module (window_module.h), loaded the first time a window is wanted.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pc/host/settings.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {

struct Window;
struct WindowCloser {
  void operator()(Window* window) const;
};
using WindowHandle = std::unique_ptr<Window, WindowCloser>;

// Loads the window module, reaches the display server and makes a window
// with what draws in it, not yet shown. On failure returns nullptr and says
// why in `why_not` (a short English phrase).
WindowHandle PrepareWindow(std::string& why_not);

// Titles the window and puts it on the desktop; false and the reason when it
// cannot be shown.
bool ShowWindow(Window& window, const std::string& title, std::string& why_not);

// Shows the adapter's current screen as one whole frame, the lit colour of
// the two-colour modes in the monitor's tint.
void PresentWindow(Window& window, const VideoAdapter& adapter, MonitorTint tint);

// Shows a picture of the program's own making as one whole frame, 4:3 as a
// screen is shown: `width` x `height` pixels of 0xRRGGBB, row by row.
void PresentCanvas(Window& window, int width, int height, std::span<const uint32_t> rgb);

// How the window enlarges the frame from now on (redrawn at once).
void SetWindowScaling(Window& window, WindowScaling scaling);

// Names the window, shown or not, at any time.
void SetWindowTitle(Window& window, const std::string& title);

// The keys a window reports. F11 and Alt+Enter toggle fullscreen in the
// window itself and are never reported (so Alt+Enter is never Enter).
enum class WindowKey {
  enter,   // Enter or the keypad's Enter
  escape,  // Esc or q
  digit,   // 1 to 7 (WindowEvent::digit), on the main keys or the keypad
  tab,
  space,
  left,
  right,
  page_up,
  page_down,
  s,
  m,
  i,
  help,  // F1 or ?
};

// One thing the user (or the desktop) did in the window.
struct WindowEvent {
  enum class Kind {
    key_down,         // `key` pressed (a held key's repeats are not)
    key_up,           // `key` let go
    click,            // a mouse button went down at `x`, `y`
    drop,             // the file at `path` was dropped onto the window
    close_requested,  // the close button, or the desktop asked
    display_lost,     // the display server went away: the window may only be put away
  };
  Kind kind = Kind::key_down;
  WindowKey key = WindowKey::enter;
  int digit = 0;             // for WindowKey::digit: 1 to 7
  int button = 0;            // clicks: 1 left, 2 middle, 3 right
  int x = 0, y = 0;          // clicks: in the pixels of the frame shown (screen or canvas)
  bool on_picture = false;   // clicks: on the frame (else on the black around it, x, y outside it)
  std::string path;          // drops
};

// Handles the window system's events (move, resize, expose are dealt with
// in the window, from the last frame) and gives the rest in the order they
// came. Keys the window does not report are left out.
std::vector<WindowEvent> PumpWindowEvents(Window& window);

// What the dialogue's wait takes from the window since the last pump.
struct WindowInput {
  int answers = 0;           // Enter, Esc or q: an answer to the wait for Enter
  int scaling_presses = 0;   // I: sharp or integer scaling
  int tint_presses = 0;      // M: the next monitor tint
  bool close_requested = false;
  // Why the window is gone without being closed (the display server went
  // away); "" while it is there. The window may then only be put away.
  std::string lost;
};

// PumpWindowEvents, as the dialogue's wait for Enter sees it.
WindowInput PumpWindow(Window& window);

}  // namespace retroview
