/*
 * Drives the monitor window from the program's side, turning each request into calls through the
 * function table of a separately loaded module. A presented screen is first kept on the tube; with
 * the CRT off it goes to the module as colour numbers and a palette, otherwise it is drawn here
 * and handed over as a finished RGB frame. The drawing area's size arrives only through
 * PumpWindow, so the tube picture stays flat until a pump has reported one. PumpWindow also draws
 * the fading afterglow, so it has to be called repeatedly while a tube picture is up.
 */
#include "pc/host/window.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "crt/crt_tube.h"
#include "pc/host/crt_screen.h"
#include "pc/host/monitor_colors.h"
#include "pc/host/window_module.h"

namespace retroview {
namespace {

// A variable that is set but empty counts as not named.
bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The display servers the environment names, in SDL's own order of
// preference, as SDL's driver names.
std::string NamedDisplayServers() {
  std::string drivers;
  if (Named("DISPLAY")) drivers = "x11";
  // Both variables set give "x11,wayland"; WAYLAND_DISPLAY alone gives "wayland" without the
  // comma.
  if (Named("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// The server as the user knows it, or "".
std::string DisplayServerName() {
  // DISPLAY is asked first, as above, so with both set the messages name the X11 server.
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (Named(variable)) return std::getenv(variable);
  return "";
}

// The key codes are the module's own, so that a key crosses unchanged.
static_assert(kKeyEnter == RETROVIEW_KEY_ENTER && kKeyEscape == RETROVIEW_KEY_ESCAPE && kKeyTab == RETROVIEW_KEY_TAB &&
              kKeyLeft == RETROVIEW_KEY_LEFT && kKeyRight == RETROVIEW_KEY_RIGHT && kKeyUp == RETROVIEW_KEY_UP &&
              kKeyDown == RETROVIEW_KEY_DOWN && kKeyPageUp == RETROVIEW_KEY_PAGE_UP &&
              kKeyPageDown == RETROVIEW_KEY_PAGE_DOWN && kKeyHome == RETROVIEW_KEY_HOME &&
              kKeyEnd == RETROVIEW_KEY_END && kKeyBackspace == RETROVIEW_KEY_BACKSPACE &&
              kKeyDelete == RETROVIEW_KEY_DELETE && kKeyF1 == RETROVIEW_KEY_F1);
// PumpWindow copies the modifier bits untranslated too, so the build must stop if the two sets
// differ.
static_assert(kModShift == RETROVIEW_MOD_SHIFT && kModCtrl == RETROVIEW_MOD_CTRL && kModAlt == RETROVIEW_MOD_ALT &&
              kModGui == RETROVIEW_MOD_GUI);

}  // namespace

// The picture through the monitor: the tube, what K switches between, the
// frame that shows it (the 4:3 picture centred on black).
struct WindowTube {
  CrtKind kind = CrtKind::off;
  // Keeps SetWindowCrt and PumpWindow from drawing an old screen over a canvas.
  bool showing_screen = false;  // the last frame is a screen (not a frame of the viewer's own)
  CrtTube tube;
  std::vector<uint32_t> picture, frame;
};

struct Window {
  const RetroviewWindowApi* api = nullptr;
  // Owned: WindowCloser hands it back to the module.
  RetroviewWindow* module_window = nullptr;
  std::string server_name;              // the display server as the user knows it
  // Both stay 0 until the first RETROVIEW_EVENT_RESIZED is pumped.
  int area_width = 0, area_height = 0;  // the drawing area, once the module has said
  WindowTube tube{};
};

namespace {

// A steady clock, so setting the wall clock cannot disturb the fading; every time given to the
// tube comes from here.
double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// hardware_concurrency() may return 0 when the count is unknown, which becomes 1 thread; 16
// becomes 4.
int TubeThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }

// Draws from the tube's own copy of the screen, so no adapter is needed to show it again.
void PresentFlat(Window& window) {
  const CrtTube& tube = window.tube.tube;
  window.api->present_screen(window.module_window, tube.color_numbers.data(), tube.screen_width, tube.screen_height,
                             tube.colors.data());
}

// The screen shown last through its monitor, at the largest 4:3 the drawing
// area holds, centred on black; flat until the module has said the area's size.
void PresentThroughTube(Window& window) {
  WindowTube& shown = window.tube;
  if (window.area_width <= 0 || window.area_height <= 0) return PresentFlat(window);
  // An area of 1920x1080 gives 1440x1080 with left 240 and top 0; one of 800x1000 gives 800x600
  // with left 0 and top 200.
  const int width = std::min(window.area_width, window.area_height * 4 / 3);
  const int height = std::min(window.area_height, width * 3 / 4);
  shown.picture.resize(size_t(width) * size_t(height));
  DrawTube(shown.tube, width, height, shown.kind == CrtKind::curved, NowMs(), shown.picture.data(), TubeThreads());
  // Filling the whole frame with 0 makes the borders black and leaves nothing of an earlier
  // picture in them.
  shown.frame.assign(size_t(window.area_width) * size_t(window.area_height), 0);
  const int left = (window.area_width - width) / 2, top = (window.area_height - height) / 2;
  for (int y = 0; y < height; ++y)
    std::copy_n(&shown.picture[size_t(y) * size_t(width)], width,
                &shown.frame[size_t(top + y) * size_t(window.area_width) + size_t(left)]);
  // The frame already has the area's size and its own borders, so it is placed whole; placed as a
  // screen, it would be fitted into 4:3 a second time.
  window.api->present_rgb(window.module_window, shown.frame.data(), window.area_width, window.area_height,
                          RETROVIEW_PLACE_WHOLE);
}

std::string LostConnection(const Window& window) {
  return "the connection to the display server " + window.server_name + " was lost";
}

}  // namespace

// The module's window goes first, because the table needed to close it is reached through the
// struct deleted next.
void WindowCloser::operator()(Window* window) const {
  if (window->module_window != nullptr) window->api->close(window->module_window);
  delete window;
}

WindowHandle PrepareWindow(std::string& why_not, const ScreenFacts* first_screen) {
  // Nothing is loaded where no display server is named at all.
  const std::string drivers = NamedDisplayServers();
  // SDL_VIDEODRIVER alone is enough to go on: SDL lets it override the driver list, which is then
  // empty.
  if (drivers.empty() && !Named("SDL_VIDEODRIVER")) {
    why_not = "no display server";
    return nullptr;
  }
  const RetroviewWindowApi* api = LoadWindowModule(why_not);
  if (api == nullptr) return nullptr;
  // Starts empty, so that a module that fails without giving a reason can be told apart below.
  char reason[256] = "";
  const std::string server = DisplayServerName();
  // A size of 0 tells the module that the first screen is not known.
  const int32_t screen_width = first_screen != nullptr ? first_screen->width_px : 0;
  const int32_t screen_height = first_screen != nullptr ? first_screen->height_px : 0;
  RetroviewWindow* module_window =
      api->prepare(drivers.c_str(), server.c_str(), screen_width, screen_height, reason, sizeof reason);
  if (module_window == nullptr) {
    why_not = *reason != '\0' ? std::string(reason) : "cannot open a window";
    return nullptr;
  }
  return WindowHandle(new Window{api, module_window, server});
}

bool ShowWindow(Window& window, const std::string& title, std::string& why_not) {
  // The module's show returns 0 only when the connection is lost, hence the one reason given.
  if (window.api->show(window.module_window, title.c_str()) != 0) return true;
  why_not = LostConnection(window);
  return false;
}

void PresentWindow(Window& window, const VideoAdapter& adapter, MonitorTint tint) {
  WindowTube& shown = window.tube;
  // One colour for each value a byte can have, since the module reads all 256 entries.
  const std::array<uint32_t, 256> colors = MonitorColors(adapter, tint);
  // Kept flat too, for K, which draws it through the tube at once; the
  // tube's afterglow counts only from the screen shown through it.
  if (shown.kind == CrtKind::off || !shown.showing_screen) ClearTube(shown.tube);
  PutOnTube(shown.tube, CrtMonitorOfAdapter(adapter, tint), CrtScreenOf(adapter, colors), NowMs());
  // Set only after the test above, which needs to know what the previous frame was.
  shown.showing_screen = true;
  if (shown.kind == CrtKind::off)
    window.api->present_screen(window.module_window, adapter.memory.data(), adapter.width_px, adapter.height_px,
                               colors.data());
  else
    PresentThroughTube(window);
}

void SetWindowCrt(Window& window, CrtKind crt) {
  WindowTube& shown = window.tube;
  // Choosing the same kind again leaves the afterglow alone and draws nothing.
  if (shown.kind == crt) return;
  shown.kind = crt;
  shown.tube.phosphor.Forget();
  // While a canvas is up only the setting changes; it takes effect with the next PresentWindow.
  if (!shown.showing_screen || !shown.tube.has_screen) return;
  if (crt == CrtKind::off)
    PresentFlat(window);
  else
    PresentThroughTube(window);
}

void PresentCanvas(Window& window, const uint32_t* rgb, int width, int height, CanvasPlacement placement) {
  // Stops later pumps from drawing the tube over the canvas, and makes the next PresentWindow
  // start from a cleared tube.
  window.tube.showing_screen = false;
  window.api->present_rgb(
      window.module_window, rgb, width, height,
      placement == CanvasPlacement::whole_window ? RETROVIEW_PLACE_WHOLE : RETROVIEW_PLACE_AS_SCREEN);
}

void SetWindowOverlay(Window& window, const uint32_t* argb, int width, int height) {
  // The module copies the pixels before returning, so the caller's buffer need not outlive the
  // call.
  window.api->set_overlay(window.module_window, argb, width, height);
}

void SetWindowTitle(Window& window, const std::string& title) {
  window.api->set_title(window.module_window, title.c_str());
}

void SetWindowScaling(Window& window, WindowScaling scaling) {
  // A frame placed whole, as the tube picture is, fills the window under either scaling.
  window.api->set_scaling(window.module_window,
                          scaling == WindowScaling::integer ? RETROVIEW_SCALING_INTEGER : RETROVIEW_SCALING_SHARP);
}

void SetWindowFullscreen(Window& window, bool fullscreen) {
  // Only a request: a refusal comes later, as an event from PumpWindow.
  window.api->set_fullscreen(window.module_window, fullscreen ? 1 : 0);
}

WindowInput PumpWindow(Window& window) {
  const RetroviewWindowEvent* events = nullptr;
  // The array and the texts it points to belong to the module and last until the next pump, so
  // everything kept is copied below.
  const int32_t count = window.api->pump(window.module_window, &events);
  WindowInput input;
  bool resized = false;
  for (int32_t i = 0; i < count; ++i) {
    const RetroviewWindowEvent& event = events[i];
    switch (event.kind) {
      case RETROVIEW_EVENT_CLOSE_REQUESTED:
        input.events.emplace_back(WindowCloseRequest{});
        break;
      case RETROVIEW_EVENT_CLICK:
        // Clicks come in ten-thousandths of the picture: 2500 becomes 0.25.
        input.events.emplace_back(WindowClick{event.x / 10000.0, event.y / 10000.0});
        break;
      case RETROVIEW_EVENT_POINTER:
        // For pointer events the key field carries whether the left button is held.
        input.events.emplace_back(WindowPointer{event.x, event.y, event.key != 0});
        break;
      case RETROVIEW_EVENT_WHEEL:
        input.events.emplace_back(WindowWheel{event.y});
        break;
      case RETROVIEW_EVENT_DROP:
        if (event.text != nullptr) input.events.emplace_back(WindowDrop{event.text});
        break;
      case RETROVIEW_EVENT_RESIZED:
        input.events.emplace_back(WindowResize{event.x, event.y});
        // Remembered for PresentThroughTube, which works out the picture's size from it.
        window.area_width = event.x;
        window.area_height = event.y;
        resized = true;
        break;
      case RETROVIEW_EVENT_KEY_DOWN:
      case RETROVIEW_EVENT_KEY_UP:
        input.events.emplace_back(WindowKeyPress{event.key, event.mods, event.kind == RETROVIEW_EVENT_KEY_DOWN});
        break;
      case RETROVIEW_EVENT_FULLSCREEN_REFUSED:
        input.events.emplace_back(WindowFullscreenRefused{});
        break;
      case RETROVIEW_EVENT_DISPLAY_LOST:
        input.lost = LostConnection(window);
        break;
      default:
        break;
    }
  }
  // The tube is drawn at the area's size, and while the phosphor fades.
  const WindowTube& shown = window.tube;
  // On a resize the module has only stretched the last frame to the new area, so the tube is drawn
  // again at the right size. Without a resize, drawing ends once TubeFading says no, and a lost
  // display is not drawn to.
  if (input.lost.empty() && shown.kind != CrtKind::off && shown.showing_screen && shown.tube.has_screen &&
      (resized || TubeFading(shown.tube, NowMs())))
    PresentThroughTube(window);
  return input;
}

}  // namespace retroview
