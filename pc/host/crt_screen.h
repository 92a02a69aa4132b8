#pragma once
// The adapter's screen as the monitor of its mode takes it: which monitor
// shows it, and its colours in the monitor's tint.
#include <array>
#include <cstdint>

#include "crt/crt_monitor.h"
#include "crt/crt_picture.h"
#include "pc/hardware/video_adapter.h"
#include "pc/host/monitor_colors.h"
#include "pc/host/settings.h"

namespace retroview {

constexpr CrtTint CrtTintOf(MonitorTint tint) {
  switch (tint) {
    case MonitorTint::amber:
      return CrtTint::amber;
    case MonitorTint::green:
      return CrtTint::green;
    case MonitorTint::white:
      break;
  }
  return CrtTint::white;
}

// The monitor of the adapter's mode; the VGA's for text mode, which never
// shows in a window.
constexpr CrtMonitorId CrtMonitorOfAdapter(const VideoAdapter& adapter, MonitorTint tint) {
  const ScreenFacts* screen = FindScreenOfMode(adapter.mode);
  return CrtMonitorForScreen(screen != nullptr ? screen->screen : Screen::vga, CrtTintOf(tint));
}

// The screen with `colors` (the adapter's in the tint, MonitorColors) as
// what each colour number shows.
inline CrtScreen CrtScreenOf(const VideoAdapter& adapter, const std::array<uint32_t, 256>& colors) {
  return {adapter.width_px, adapter.height_px, adapter.memory.data(), colors.data()};
}

}  // namespace retroview
