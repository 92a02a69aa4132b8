#include "pc/host/window.h"

// The monitor window through SDL2's 2D renderer. A frame is drawn in four
// steps:
//   1. the adapter's colour numbers become window colours (the tint applied)
//      in a streaming texture of the screen's own size, one texel a pixel;
//   2. that is enlarged by whole factors, nearest neighbour, into a render
//      target (see window_scaling.h);
//   3. the window is cleared to black (the letterbox);
//   4. the enlarged screen is scaled linearly into the 4:3 rectangle.
// Move, resize and expose only repeat steps 2 to 4 from the last frame.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "pc/host/window_scaling.h"

namespace retroview {
namespace {

// Longest texture side used even where the renderer allows more.
constexpr int kTextureSideLimit = 8192;

constexpr uint32_t kOpaque = 0xFF000000u;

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
    colors[i] = kOpaque | (tinted ? Tinted(adapter.screen_colors[i], TintRgb(tint)) : adapter.screen_colors[i]);
  return colors;
}

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* screen = nullptr;      // the adapter's screen, one texel a pixel
  SDL_Texture* enlarged = nullptr;    // the screen enlarged by whole factors
  SharpScale enlarged_scale{};        // what `enlarged` holds
  int screen_width = 0, screen_height = 0;
  int max_texture_px = kTextureSideLimit;
  MonitorTint tint = MonitorTint::white;
  bool video_initialised = false;

  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() {
    if (enlarged != nullptr) SDL_DestroyTexture(enlarged);
    if (screen != nullptr) SDL_DestroyTexture(screen);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    if (video_initialised) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      SDL_Quit();
    }
  }
};

void WindowCloser::operator()(Window* window) const { delete window; }

namespace {

bool CreateScreenTexture(Window& w) {
  w.screen = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w.screen_width,
                               w.screen_height);
  return w.screen != nullptr;
}

// Step 1: the adapter's memory as window colours.
void UploadScreen(Window& w, const VideoAdapter& adapter) {
  if (adapter.width_px != w.screen_width || adapter.height_px != w.screen_height) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(w.screen, nullptr, &pixels, &pitch) != 0) return;
  const std::array<uint32_t, 256> colors = WindowColors(adapter, w.tint);
  const uint8_t* source = adapter.memory.data();
  for (int y = 0; y < w.screen_height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < w.screen_width; ++x) row[x] = colors[*source++];
  }
  SDL_UnlockTexture(w.screen);
}

// Makes `enlarged` the size the plan needs (or drops it when the plan needs
// none); false if the renderer refuses, in which case the caller falls back
// to nearest neighbour.
bool PrepareEnlarged(Window& w, const SharpScale& plan) {
  const bool needed = plan.smooth && (plan.factor_x > 1 || plan.factor_y > 1);
  const bool fits = w.enlarged != nullptr && w.enlarged_scale.factor_x == plan.factor_x &&
                    w.enlarged_scale.factor_y == plan.factor_y;
  if (needed && fits) return true;
  if (w.enlarged != nullptr) SDL_DestroyTexture(w.enlarged);
  w.enlarged = nullptr;
  if (!needed) return true;
  w.enlarged = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 plan.factor_x * w.screen_width, plan.factor_y * w.screen_height);
  if (w.enlarged == nullptr) return false;
  SDL_SetTextureScaleMode(w.enlarged, SDL_ScaleModeLinear);
  w.enlarged_scale = plan;
  return true;
}

// Steps 2 to 4 from the screen texture as it stands.
void DrawFrame(Window& w) {
  if (w.screen == nullptr) return;
  int output_width = 0, output_height = 0;
  if (SDL_GetRendererOutputSize(w.renderer, &output_width, &output_height) != 0) return;
  const PixelRect fit = FitFourByThree(output_width, output_height);
  const SDL_Rect destination{fit.x, fit.y, fit.width, fit.height};
  SharpScale plan = PlanSharpScale(w.screen_width, w.screen_height, fit.width, fit.height, w.max_texture_px);
  if (!PrepareEnlarged(w, plan)) plan = {1, 1, false};

  SDL_Texture* shown = w.screen;
  if (w.enlarged != nullptr) {
    SDL_SetTextureScaleMode(w.screen, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(w.renderer, w.enlarged);
    SDL_RenderCopy(w.renderer, w.screen, nullptr, nullptr);
    SDL_SetRenderTarget(w.renderer, nullptr);
    shown = w.enlarged;
  } else {
    SDL_SetTextureScaleMode(w.screen, plan.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, shown, nullptr, &destination);
  SDL_RenderPresent(w.renderer);
}

// The display servers named by the environment, in SDL's own order of
// preference, or "" when none is.
std::string NamedDisplayServers() {
  auto named = [](const char* variable) {
    const char* value = SDL_getenv(variable);
    return value != nullptr && *value != '\0';
  };
  std::string drivers;
  if (named("DISPLAY")) drivers = "x11";
  if (named("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

std::string DisplayServerName() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = SDL_getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

// The hints go before every initialisation: SDL_Quit forgets them.
void SetHints(const std::string& drivers) {
  // The machine takes SIGINT, SIGTERM and SIGHUP from a signalfd; SDL must
  // neither catch nor unblock them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A picture viewer in a window: the desktop's compositor stays on (asking
  // it to step aside makes some desktops flicker), and the screen saver is
  // not held off while the picture waits for Enter.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Only the display servers the environment names: never take over a text
  // console's screen, and no client library complains on standard error
  // about a server that is not there. SDL_VIDEODRIVER in the environment
  // still overrides this.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace

WindowHandle OpenWindow(const VideoAdapter& adapter, const std::string& title, MonitorTint tint,
                        std::string& why_not) {
  if (adapter.width_px <= 0 || adapter.height_px <= 0) {
    why_not = "the adapter is not in a graphics mode";
    return nullptr;
  }
  const std::string drivers = NamedDisplayServers();
  const char* chosen_driver = SDL_getenv("SDL_VIDEODRIVER");
  if (drivers.empty() && (chosen_driver == nullptr || *chosen_driver == '\0')) {
    why_not = "no display server";
    return nullptr;
  }
  SetHints(drivers);
  WindowHandle w(new Window);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const std::string server = DisplayServerName();
    why_not = server.empty() ? SdlError("cannot open a window") : "cannot reach the display server " + server;
    SDL_Quit();
    return nullptr;
  }
  w->video_initialised = true;
  // SDL's stand-in drivers draw where nobody looks, and the picture would
  // then wait for an Enter that no one can give in the window.
  const char* current_driver = SDL_GetCurrentVideoDriver();
  const std::string driver = current_driver != nullptr ? current_driver : "";
  if (driver == "dummy" || driver == "offscreen") {
    why_not = "SDL's " + driver + " video driver shows no window";
    return nullptr;
  }
  w->screen_width = adapter.width_px;
  w->screen_height = adapter.height_px;
  w->tint = tint;

  SDL_Rect usable{};
  const WindowSize size = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? DefaultWindowSize(usable.w, usable.h)
                                                                      : kPreferredWindowSize;
  // Hidden until the renderer is made: an OpenGL renderer makes the window
  // anew, which would otherwise flash on the desktop.
  w->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (w->window == nullptr) {
    why_not = SdlError("cannot open a window");
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window, 160, 120);
  // Any renderer with render targets (the software one has them too). No
  // vsync: the machine paces the frames itself and must not block in a
  // present while the picture is drawn.
  w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_TARGETTEXTURE);
  if (w->renderer == nullptr) {
    why_not = SdlError("cannot draw in a window");
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(w->renderer, &info) == 0) {
    if (info.max_texture_width > 0) w->max_texture_px = std::min(w->max_texture_px, info.max_texture_width);
    if (info.max_texture_height > 0) w->max_texture_px = std::min(w->max_texture_px, info.max_texture_height);
  }
  if (!CreateScreenTexture(*w)) {
    why_not = SdlError("cannot draw in a window");
    return nullptr;
  }
  // Only keys are wanted, never composed text (which would start an input
  // method for nothing).
  SDL_StopTextInput();
  SDL_ShowWindow(w->window);
  // Shows the screen at once (black when the mode has just been set).
  PresentWindow(*w, adapter);
  return w;
}

void PresentWindow(Window& window, const VideoAdapter& adapter) {
  UploadScreen(window, adapter);
  DrawFrame(window);
}

WindowInput PumpWindow(Window& window, const VideoAdapter& adapter) {
  WindowInput input;
  bool redraw = false, reload = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        input.close_requested = true;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: input.close_requested = true; break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN: redraw = true; break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        // A held key's repeats are not further answers.
        if (event.key.repeat == 0 &&
            (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER))
          ++input.enter_presses;
        break;
      case SDL_RENDER_TARGETS_RESET: redraw = true; break;
      case SDL_RENDER_DEVICE_RESET: reload = true; break;
      default: break;
    }
  }
  if (input.close_requested) return input;
  if (reload) {
    // Every texture is gone with the device: make them anew from the adapter.
    if (window.enlarged != nullptr) SDL_DestroyTexture(window.enlarged);
    window.enlarged = nullptr;
    if (window.screen != nullptr) SDL_DestroyTexture(window.screen);
    window.screen = nullptr;
    if (!CreateScreenTexture(window)) return input;
    PresentWindow(window, adapter);
  } else if (redraw) {
    DrawFrame(window);
  }
  return input;
}

}  // namespace retroview
