#include "pc/host/window.h"

#include <array>
#include <cstdlib>
#include <optional>

#include "pc/host/monitor_colors.h"
#include "pc/host/window_module.h"

namespace retroview {
namespace {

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

std::optional<WindowKeyPress> KeyPressOf(const RetroviewWindowEvent& event) {
  WindowKeyPress press;
  press.down = event.kind == RETROVIEW_EVENT_KEY_DOWN;
  if (event.key >= RETROVIEW_KEY_DIGIT_1 && event.key < RETROVIEW_KEY_DIGIT_1 + 9) {
    press.key = WindowKey::digit;
    press.digit = event.key - RETROVIEW_KEY_DIGIT_1 + 1;
    return press;
  }
  switch (event.key) {
    case RETROVIEW_KEY_ENTER:
      press.key = WindowKey::enter;
      return press;
    case RETROVIEW_KEY_ESCAPE:
      press.key = WindowKey::escape;
      return press;
    case RETROVIEW_KEY_TAB:
      press.key = WindowKey::tab;
      return press;
    case RETROVIEW_KEY_SPACE:
      press.key = WindowKey::space;
      return press;
    case RETROVIEW_KEY_LEFT:
      press.key = WindowKey::previous;
      return press;
    case RETROVIEW_KEY_RIGHT:
      press.key = WindowKey::next;
      return press;
    case RETROVIEW_KEY_S:
      press.key = WindowKey::save;
      return press;
    case RETROVIEW_KEY_M:
      press.key = WindowKey::tint;
      return press;
    case RETROVIEW_KEY_I:
      press.key = WindowKey::scaling;
      return press;
    case RETROVIEW_KEY_HELP:
      press.key = WindowKey::help;
      return press;
    default:
      return std::nullopt;
  }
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
  const std::array<uint32_t, 256> colors = MonitorColors(adapter, tint);
  window.api->present_screen(window.module_window, adapter.memory.data(), adapter.width_px, adapter.height_px,
                             colors.data());
}

void PresentCanvas(Window& window, const uint32_t* rgb, int width, int height) {
  window.api->present_rgb(window.module_window, rgb, width, height);
}

void SetWindowTitle(Window& window, const std::string& title) {
  window.api->set_title(window.module_window, title.c_str());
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
    const RetroviewWindowEvent& event = events[i];
    switch (event.kind) {
      case RETROVIEW_EVENT_CLOSE_REQUESTED:
        input.close_requested = true;
        break;
      case RETROVIEW_EVENT_CLICK:
        input.clicks.push_back({event.x / 10000.0, event.y / 10000.0});
        break;
      case RETROVIEW_EVENT_DROP:
        if (event.text != nullptr) input.dropped.emplace_back(event.text);
        break;
      case RETROVIEW_EVENT_KEY_DOWN:
      case RETROVIEW_EVENT_KEY_UP:
        if (event.kind == RETROVIEW_EVENT_KEY_DOWN) {
          if (event.key == RETROVIEW_KEY_ENTER || event.key == RETROVIEW_KEY_ESCAPE) ++input.answers;
          if (event.key == RETROVIEW_KEY_I) ++input.scaling_presses;
          if (event.key == RETROVIEW_KEY_M) ++input.tint_presses;
        }
        if (const std::optional<WindowKeyPress> press = KeyPressOf(event)) input.keys.push_back(*press);
        break;
      case RETROVIEW_EVENT_DISPLAY_LOST:
        input.lost = LostConnection(window);
        break;
      default:
        break;
    }
  }
  return input;
}

}  // namespace retroview
