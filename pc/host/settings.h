#pragma once
// The settings of the emulated machine: which graphics adapter it has, whether
// a monitor window is shown, its tint, and where the screenshot goes. Only pc/
// reads them; the viewer itself reads no command line and no environment.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "format/adapter_kind.h"
#include "io/option_parser.h"
#include "pc/hardware/character_generator.h"

namespace retroview {

enum class DisplayKind { window, none };
enum class MonitorTint { white, amber, green };
enum class WindowScaling { sharp, integer };
// The window's picture through the monitor of its mode (a flat or a curved
// tube), or the screen's pixels as they are.
enum class CrtKind { off, on, curved };

// The words each setting takes, the default first; the environment and the
// command line's options take the same.
inline constexpr std::array<SettingWord<AdapterKind>, 5> kAdapterWords = {{{"vga", AdapterKind::vga},
                                                                           {"ega", AdapterKind::ega},
                                                                           {"cga", AdapterKind::cga},
                                                                           {"hercules", AdapterKind::hercules},
                                                                           {"none", AdapterKind::none}}};
inline constexpr std::array<SettingWord<DisplayKind>, 2> kDisplayWords = {
    {{"window", DisplayKind::window}, {"none", DisplayKind::none}}};
inline constexpr std::array<SettingWord<MonitorTint>, 3> kMonitorWords = {
    {{"white", MonitorTint::white}, {"amber", MonitorTint::amber}, {"green", MonitorTint::green}}};
inline constexpr std::array<SettingWord<WindowScaling>, 2> kScalingWords = {
    {{"sharp", WindowScaling::sharp}, {"integer", WindowScaling::integer}}};
inline constexpr std::array<SettingWord<CrtKind>, 3> kCrtWords = {
    {{"off", CrtKind::off}, {"on", CrtKind::on}, {"curved", CrtKind::curved}}};

struct MachineSettings {
  AdapterKind adapter = AdapterKind::vga;
  DisplayKind display = DisplayKind::window;
  MonitorTint tint = MonitorTint::white;
  WindowScaling scaling = WindowScaling::sharp;
  CrtKind crt = CrtKind::off;
  std::string screenshot_path;  // empty: no screenshot
  int screenshot_scale = 0;     // 0: the mode's own size; 1..8: enlarged by whole blocks
  // The fonts of the adapter's text modes, where the front end shows pictures
  // in them; the dialogue has none.
  std::shared_ptr<const CharacterGenerator> character_generator;
};

// Looks a variable up; returns nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// Reads RETROVIEW_ADAPTER, RETROVIEW_DISPLAY, RETROVIEW_MONITOR,
// RETROVIEW_SCALING, RETROVIEW_CRT, RETROVIEW_SCREENSHOT_SCALE and RETROVIEW_SCREENSHOT. An empty value counts as
// unset; an unknown one is reported through `warn` (one line, no line end) and the default is kept.
MachineSettings ReadMachineSettings(const EnvironmentLookup& lookup,
                                    const std::function<void(const std::string&)>& warn);

}  // namespace retroview
