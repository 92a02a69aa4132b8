#pragma once
// The settings of the emulated machine: which graphics adapter it has, whether
// a monitor window is shown, its tint, and where the screenshot goes. Only pc/
// reads them; the viewer itself reads no command line and no environment.
#include <functional>
#include <string>

namespace retroview {

enum class AdapterKind { vga, ega, cga, hercules, none };
enum class DisplayKind { window, none };
enum class MonitorTint { white, amber, green };
enum class WindowScaling { sharp, integer };

struct MachineSettings {
  AdapterKind adapter = AdapterKind::vga;
  DisplayKind display = DisplayKind::window;
  MonitorTint tint = MonitorTint::white;
  WindowScaling scaling = WindowScaling::sharp;
  std::string screenshot_path;  // empty: no screenshot
  int screenshot_scale = 0;     // 0: the mode's own size; 1..8: enlarged by whole blocks
};

// Looks a variable up; returns nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// Reads RETROVIEW_ADAPTER, RETROVIEW_DISPLAY, RETROVIEW_MONITOR,
// RETROVIEW_SCALING, RETROVIEW_SCREENSHOT_SCALE and RETROVIEW_SCREENSHOT. An empty value counts as unset; an unknown
// one is reported through `warn` (one line, no line end) and the default is kept.
MachineSettings ReadMachineSettings(const EnvironmentLookup& lookup,
                                    const std::function<void(const std::string&)>& warn);

}  // namespace retroview
