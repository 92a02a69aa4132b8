#pragma once
// The monitor window: shows the adapter's screen as a CRT of the time showed
// it (4:3, crisp pixels). The only part of the program that talks to the
// window system; it never changes the adapter, it only looks at it.
#include <memory>
#include <string>

#include "pc/host/settings.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {

struct Window;
struct WindowCloser {
  void operator()(Window* window) const;
};
using WindowHandle = std::unique_ptr<Window, WindowCloser>;

// Opens a window for the adapter's current graphics mode. On failure returns
// nullptr and says why in `why_not` (a short English phrase).
WindowHandle OpenWindow(const VideoAdapter& adapter, const std::string& title, MonitorTint tint,
                        std::string& why_not);

// Shows the adapter's current screen as one whole frame.
void PresentWindow(Window& window, const VideoAdapter& adapter);

// What the user did in the window since the last pump.
struct WindowInput {
  int enter_presses = 0;
  bool close_requested = false;
};

// Handles the window system's events (move, resize, expose are dealt with
// here, redrawing from the adapter as needed) and reports the user's input.
WindowInput PumpWindow(Window& window, const VideoAdapter& adapter);

}  // namespace retroview
