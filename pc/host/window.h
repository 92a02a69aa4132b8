#pragma once
// The monitor window as the machine uses it: shows the adapter's screen as a
// CRT of the time showed it (4:3, crisp pixels). It never changes the
// adapter, it only looks at it. The window itself is drawn by the window
// module (window_module.h), loaded the first time a window is wanted.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "format/screens.h"
#include "pc/hardware/video_adapter.h"
#include "pc/host/settings.h"
#include "pc/host/window_keys.h"

namespace retroview {

struct Window;
struct WindowCloser {
  void operator()(Window* window) const;
};
using WindowHandle = std::unique_ptr<Window, WindowCloser>;

// Loads the window module, reaches the display server and makes a window
// with what draws in it, not yet shown. On failure returns nullptr and says
// why in `why_not` (a short English phrase). The window's first size suits
// the screen to be shown first, where it is known.
WindowHandle PrepareWindow(std::string& why_not, const ScreenFacts* first_screen = nullptr);

// Titles the window and puts it on the desktop; false and the reason when it
// cannot be shown.
bool ShowWindow(Window& window, const std::string& title, std::string& why_not);

// Shows the adapter's current screen as one whole frame, the lit colour of
// the two-colour modes in the monitor's tint.
void PresentWindow(Window& window, const VideoAdapter& adapter, MonitorTint tint);

// Shows the screen through the monitor of its mode (CrtKind::on, curved)
// or as its pixels are (off, the default); the screen shown last is drawn
// anew at once. Through the monitor, a change of the screen leaves the
// phosphor's afterglow, which PumpWindow keeps drawing while it fades.
void SetWindowCrt(Window& window, CrtKind crt);

// Where a frame of the viewer's own making goes: at 4:3 as a screen, or
// over the whole window (made at the window's size, pixel for pixel).
enum class CanvasPlacement { as_screen, whole_window };

// Shows a frame of the viewer's own making, 0xRRGGBB a pixel.
void PresentCanvas(Window& window, const uint32_t* rgb, int width, int height,
                   CanvasPlacement placement = CanvasPlacement::as_screen);

// Lays a picture (0xAARRGGBB a pixel) over whatever the window shows, pixel
// for pixel, centred near its bottom edge, until the next call; an empty
// one takes it away.
void SetWindowOverlay(Window& window, const uint32_t* argb, int width, int height);

void SetWindowTitle(Window& window, const std::string& title);

// A click in the 4:3 picture, as fractions of its width and height from its
// top-left corner (outside it: below 0 or from 1 on).
struct WindowClick {
  double x = 0, y = 0;
  constexpr bool operator==(const WindowClick&) const = default;
};

// Where the pointer is on the window's drawing area, in its pixels, when it
// moves or the left button goes down or up (-1, -1 when it leaves the
// window); `held` while that button is.
struct WindowPointer {
  int x = 0, y = 0;
  bool held = false;
  constexpr bool operator==(const WindowPointer&) const = default;
};

// The mouse wheel turned: `notches` up (away from the user), or down where
// negative.
struct WindowWheel {
  int notches = 0;
  constexpr bool operator==(const WindowWheel&) const = default;
};

// A file dropped onto the window.
struct WindowDrop {
  std::string path;
  bool operator==(const WindowDrop&) const = default;
};

// The window's drawing area has this size now (in pixels of the display).
struct WindowResize {
  int width = 0, height = 0;
  constexpr bool operator==(const WindowResize&) const = default;
};

// The fullscreen asked for was not granted: the window is in its frame.
struct WindowFullscreenRefused {
  constexpr bool operator==(const WindowFullscreenRefused&) const = default;
};

// The window's close button, or the desktop asked the window to close.
struct WindowCloseRequest {
  constexpr bool operator==(const WindowCloseRequest&) const = default;
};

using WindowEvent = std::variant<WindowKeyPress, WindowClick, WindowPointer, WindowWheel, WindowDrop, WindowResize,
                                 WindowCloseRequest, WindowFullscreenRefused>;

// How the window enlarges the frame from now on (redrawn at once).
void SetWindowScaling(Window& window, WindowScaling scaling);

// Fullscreen, or back in the window's frame.
void SetWindowFullscreen(Window& window, bool fullscreen);

// What the user did in the window since the last pump, in the order done.
struct WindowInput {
  std::vector<WindowEvent> events;
  // Why the window is gone without being closed (the display server went
  // away); "" while it is there. The window may then only be put away.
  std::string lost;
};

// Handles the window system's events (move, resize, expose are dealt with
// in the module, from the last frame) and reports the user's input.
WindowInput PumpWindow(Window& window);

}  // namespace retroview
