#include "pc/host/monitor_keys.h"

namespace retroview {

MonitorCommands MonitorCommandsOf(const WindowInput& input) {
  MonitorCommands commands;
  for (const WindowEvent& event : input.events) {
    if (std::holds_alternative<WindowCloseRequest>(event)) commands.close_requested = true;
    if (std::holds_alternative<WindowFullscreenRefused>(event)) commands.fullscreen_refused = true;
    const auto* press = std::get_if<WindowKeyPress>(&event);
    if (press == nullptr || !press->down) continue;
    const bool alt = (press->mods & kModAlt) != 0;
    // Alt+Enter is fullscreen, never Enter; Enter and Esc answer whatever
    // else is held, the letters only alone (Ctrl+Q is not q).
    if (press->key == FunctionKey(11) || (press->key == kKeyEnter && alt))
      ++commands.fullscreen_presses;
    else if (press->key == kKeyEnter || press->key == kKeyEscape || (press->key == 'q' && press->Plain()))
      ++commands.answers;
    else if (press->key == 'i' && press->Plain())
      ++commands.scaling_presses;
    else if (press->key == 'm' && press->Plain())
      ++commands.tint_presses;
    else if (press->key == 'k' && press->Plain())
      ++commands.crt_presses;
  }
  return commands;
}

}  // namespace retroview
