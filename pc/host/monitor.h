#pragma once
// What shows the adapter's screen to a person: a window, or nothing. The
// screenshot is taken by the machine when a graphics mode is left.
#include <chrono>
#include <string>

#include "pc/host/settings.h"
#include "pc/host/window.h"

namespace retroview {

struct Monitor {
  DisplayKind display = DisplayKind::window;
  MonitorTint tint = MonitorTint::white;
  WindowHandle window;
  bool said_no_window = false;
  bool frame_stale = false;  // the adapter may have changed since the last frame
  std::chrono::steady_clock::time_point last_frame{};
  int pending_enters = 0;    // Enter presses in the window not yet taken by a line read
};

// Frames are shown at this rate while a picture is drawn.
inline constexpr std::chrono::milliseconds kFrameInterval{16};

}  // namespace retroview
