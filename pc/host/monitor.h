#pragma once
// What shows the adapter's screen to a person: a window, or nothing. The
// screenshot is taken by the machine when a graphics mode is left.
#include <chrono>
#include <string>

#include "format/screens.h"
#include "pc/host/settings.h"
#include "pc/host/window.h"

namespace retroview {

struct Monitor {
  DisplayKind display = DisplayKind::window;
  MonitorTint tint = MonitorTint::white;
  WindowScaling scaling = WindowScaling::sharp;
  CrtKind crt = CrtKind::off;  // what K switches to and from: the setting's tube, or on
  bool crt_shown = false;      // the picture through the monitor
  // Made while the dialogue waits for the menu key, so that the window is up
  // at once when a graphics mode is entered; not shown until then.
  WindowHandle prepared;
  std::string why_not_prepared;  // why no window could be prepared ("" if it was, or was not tried)
  WindowHandle window;           // the window on the desktop
  bool fullscreen = false;       // the window's, as F11 and Alt+Enter set it
  bool said_no_window = false;
  uint32_t presented_writes = 0;  // the adapter's write count at the last frame shown
  std::string picture_name;       // names the window: the picture being shown
  std::chrono::steady_clock::time_point last_frame{};
  int pending_answers = 0;  // answers in the window (Enter, Esc, q, closing) not yet taken by a line read
};

// The tint after `tint`, as the window's M key steps through them.
constexpr MonitorTint NextTint(MonitorTint tint) {
  switch (tint) {
    case MonitorTint::white:
      return MonitorTint::amber;
    case MonitorTint::amber:
      return MonitorTint::green;
    case MonitorTint::green:
      break;
  }
  return MonitorTint::white;
}

// "VGA 640x480, 16 colours": the screen as the window's title names it.
std::string WindowTitleOfScreen(const ScreenFacts& screen);

// Frames are shown at this rate while a picture is drawn.
inline constexpr std::chrono::milliseconds kFrameInterval{16};

}  // namespace retroview
