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

void PresentCanvas(Window& window, int width, int height, std::span<const uint32_t> rgb) {
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  window.api->present_canvas(window.module_window, rgb.data(), width, height);
}

void SetWindowScaling(Window& window, WindowScaling scaling) {
  window.api->set_scaling(window.module_window,
                          scaling == WindowScaling::integer ? RETROVIEW_SCALING_INTEGER : RETROVIEW_SCALING_SHARP);
}

void SetWindowTitle(Window& window, const std::string& title) {
  window.api->set_title(window.module_window, title.c_str());
}

namespace {

// The module's key as the program names it; false for one it does not know.
bool KeyOfModule(int32_t key, WindowEvent& event) {
  static constexpr std::pair<int32_t, WindowKey> kKeys[] = {
      {RETROVIEW_KEY_ENTER, WindowKey::enter},       {RETROVIEW_KEY_ESCAPE, WindowKey::escape},
      {RETROVIEW_KEY_I, WindowKey::i},               {RETROVIEW_KEY_M, WindowKey::m},
      {RETROVIEW_KEY_S, WindowKey::s},               {RETROVIEW_KEY_HELP, WindowKey::help},
      {RETROVIEW_KEY_TAB, WindowKey::tab},           {RETROVIEW_KEY_SPACE, WindowKey::space},
      {RETROVIEW_KEY_LEFT, WindowKey::left},         {RETROVIEW_KEY_RIGHT, WindowKey::right},
      {RETROVIEW_KEY_PAGE_UP, WindowKey::page_up},   {RETROVIEW_KEY_PAGE_DOWN, WindowKey::page_down},
  };
  if (key >= RETROVIEW_KEY_DIGIT_1 && key < RETROVIEW_KEY_DIGIT_1 + 7) {
    event.key = WindowKey::digit;
    event.digit = key - RETROVIEW_KEY_DIGIT_1 + 1;
    return true;
  }
  for (const auto& [number, name] : kKeys) {
    if (number != key) continue;
    event.key = name;
    return true;
  }
  return false;
}

}  // namespace

std::vector<WindowEvent> PumpWindowEvents(Window& window) {
  const RetroviewWindowEvent* events = nullptr;
  const int32_t count = window.api->pump(window.module_window, &events);
  std::vector<WindowEvent> out;
  for (int32_t i = 0; i < count; ++i) {
    const RetroviewWindowEvent& from = events[i];
    WindowEvent event;
    switch (from.kind) {
      case RETROVIEW_EVENT_KEY_DOWN:
      case RETROVIEW_EVENT_KEY_UP:
        event.kind = from.kind == RETROVIEW_EVENT_KEY_DOWN ? WindowEvent::Kind::key_down : WindowEvent::Kind::key_up;
        if (!KeyOfModule(from.key, event)) continue;
        break;
      case RETROVIEW_EVENT_CLICK:
        event.kind = WindowEvent::Kind::click;
        event.button = from.button;
        event.x = from.x;
        event.y = from.y;
        event.on_picture = from.on_picture != 0;
        break;
      case RETROVIEW_EVENT_DROP:
        event.kind = WindowEvent::Kind::drop;
        event.path = from.path != nullptr ? from.path : "";
        break;
      case RETROVIEW_EVENT_CLOSE_REQUESTED: event.kind = WindowEvent::Kind::close_requested; break;
      case RETROVIEW_EVENT_DISPLAY_LOST: event.kind = WindowEvent::Kind::display_lost; break;
      default: continue;
    }
    out.push_back(std::move(event));
  }
  return out;
}

WindowInput PumpWindow(Window& window) {
  WindowInput input;
  for (const WindowEvent& event : PumpWindowEvents(window)) {
    switch (event.kind) {
      case WindowEvent::Kind::key_down:
        if (event.key == WindowKey::enter || event.key == WindowKey::escape) ++input.answers;
        if (event.key == WindowKey::i) ++input.scaling_presses;
        if (event.key == WindowKey::m) ++input.tint_presses;
        break;
      case WindowEvent::Kind::close_requested: input.close_requested = true; break;
      case WindowEvent::Kind::display_lost: input.lost = LostConnection(window); break;
      default: break;
    }
  }
  return input;
}

}  // namespace retroview
