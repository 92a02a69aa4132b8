#pragma once
// What the keys in the dialogue's picture window do: Enter, Esc or q answer
// the wait for Enter, I switches between sharp and whole-number scaling, M
// steps the monitor tint, K shows the picture through the monitor or not, F11 and Alt+Enter toggle fullscreen; closing
// the window answers as Enter does.
#include "pc/host/window.h"

namespace retroview {

struct MonitorCommands {
  int answers = 0;
  int scaling_presses = 0;
  int tint_presses = 0;
  int crt_presses = 0;
  int fullscreen_presses = 0;
  bool fullscreen_refused = false;  // the window is in its frame, whatever was asked
  bool close_requested = false;
};

MonitorCommands MonitorCommandsOf(const WindowInput& input);

}  // namespace retroview
