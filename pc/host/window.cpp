#include "pc/host/window.h"

#include <array>
#include <cstdlib>

#include "pc/host/window_module.h"

namespace retroview {
namespace {

constexpr uint32_t TintRgb(MonitorTint tint) {
  switch (tint) {
    case MonitorTint::amber: return 0xFFB000;
    case MonitorTint::green: return 0x33FF33;
    case MonitorTint::white: break;
  }
  return 0xFFFFFF;
}

// A monochrome monitor's phosphor: each channel of the adapter's colour
// scaled by the tint's (black stays black, white becomes the tint).
constexpr uint32_t Tinted(uint32_t rgb, uint32_t tint_rgb) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t channel = (rgb >> shift) & 0xFF, tint = (tint_rgb >> shift) & 0xFF;
    out |= ((channel * tint + 127) / 255) << shift;
  }
  return out;
}

// What the window shows for each colour number: the adapter's own colours,
// untouched, except the lit colour of the two-colour modes on a tinted
// monitor.
std::array<uint32_t, 256> WindowColors(const VideoAdapter& adapter, MonitorTint tint) {
  std::array<uint32_t, 256> colors{};
  const bool tinted = adapter.num_colors == 2 && tint != MonitorTint::white;
  for (size_t i = 0; i < colors.size(); ++i)
    colors[i] = tinted ? Tinted(adapter.screen_colors[i], TintRgb(tint)) : adapter.screen_colors[i];
  return colors;
}

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The display servers the environment names, in SDL's own order of
// preference, as SDL's driver names.
std::string NamedDisplayServers() {
  std::string drivers;
  if (Named("DISPLAY")) drivers = "x11";
  if (Named("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// The server as the user knows it, or "".
std::string DisplayServerName() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (Named(variable)) return std::getenv(variable);
  return "";
}

}  // namespace

struct Window {
  const RetroviewWindowApi* api = nullptr;
  RetroviewWindow* module_window = nullptr;
  std::string server_name;  // the display server as the user knows it
};

namespace {

std::string LostConnection(const Window& window) {
  return "the connection to the display server " + window.server_name + " was lost";
}

}  // namespace

void WindowCloser::operator()(Window* window) const {
  if (window->module_window != nullptr) window->api->close(window->module_window);
  delete window;
}

WindowHandle PrepareWindow(std::string& why_not) {
  // Nothing is loaded where no display server is named at all.
  const std::string drivers = NamedDisplayServers();
  if (drivers.empty() && !Named("SDL_VIDEODRIVER")) {
    why_not = "no display server";
    return nullptr;
  }
  const RetroviewWindowApi* api = LoadWindowModule(why_not);
  if (api == nullptr) return nullptr;
  char reason[256] = "";
  const std::string server = DisplayServerName();
  RetroviewWindow* module_window = api->prepare(drivers.c_str(), server.c_str(), reason, sizeof reason);
  if (module_window == nullptr) {
    why_not = *reason != '\0' ? std::string(reason) : "cannot open a window";
    return nullptr;
  }
  return WindowHandle(new Window{api, module_window, server});
}

bool ShowWindow(Window& window, const std::string& title, std::string& why_not) {
  if (window.api->show(window.module_window, title.c_str()) != 0) return true;
  why_not = LostConnection(window);
  return false;
}

void PresentWindow(Window& window, const VideoAdapter& adapter, MonitorTint tint) {
  const std::array<uint32_t, 256> colors = WindowColors(adapter, tint);
  window.api->present_screen(window.module_window, adapter.memory.data(), adapter.width_px, adapter.height_px,
                             colors.data());
}

void SetWindowScaling(Window& window, WindowScaling scaling) {
  window.api->set_scaling(window.module_window,
                          scaling == WindowScaling::integer ? RETROVIEW_SCALING_INTEGER : RETROVIEW_SCALING_SHARP);
}

WindowInput PumpWindow(Window& window) {
  const RetroviewWindowEvent* events = nullptr;
  const int32_t count = window.api->pump(window.module_window, &events);
  WindowInput input;
  for (int32_t i = 0; i < count; ++i) {
    if (events[i].kind == RETROVIEW_EVENT_CLOSE_REQUESTED) input.close_requested = true;
    if (events[i].kind == RETROVIEW_EVENT_KEY_DOWN) {
      switch (events[i].key) {
        case RETROVIEW_KEY_ENTER:
        case RETROVIEW_KEY_ESCAPE: ++input.answers; break;
        case RETROVIEW_KEY_I: ++input.scaling_presses; break;
        case RETROVIEW_KEY_M: ++input.tint_presses; break;
        default: break;
      }
    }
    if (events[i].kind == RETROVIEW_EVENT_DISPLAY_LOST) input.lost = LostConnection(window);
  }
  return input;
}

}  // namespace retroview
