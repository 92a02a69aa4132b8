// The window module: the monitor window through SDL2's 2D renderer, behind
// the C table of window_abi.h. A frame (the adapter's screen, or a canvas of
// the program's own) is drawn in four steps:
//   1. its pixels become window colours in a streaming texture of the
//      frame's own size, one texel a pixel;
//   2. that is enlarged by whole factors, nearest neighbour, into a render
//      target (see window_scaling.h);
//   3. the window is cleared to black (the letterbox);
//   4. the enlarged frame is scaled linearly into the 4:3 rectangle.
// With integer scaling, steps 2 and 4 are one copy by nearest neighbour into
// a rectangle of whole blocks. Move, resize and expose only repeat steps 2
// to 4 from the last frame.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/window/module_window.h"
#include "pc/host/window/window_input.h"
#include "pc/host/window/x11_connection.h"
#include "pc/host/window_abi.h"
#include "pc/host/window_scaling.h"

namespace retroview {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

void SayWhyNot(const std::string& why, char* out, size_t size) {
  if (out == nullptr || size == 0) return;
  const size_t n = std::min(why.size(), size - 1);
  std::memcpy(out, why.data(), n);
  out[n] = '\0';
}

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

using Window = RetroviewWindow;

void DropTextures(Window& w) {
  if (w.enlarged != nullptr) SDL_DestroyTexture(w.enlarged);
  w.enlarged = nullptr;
  if (w.frame_texture != nullptr) SDL_DestroyTexture(w.frame_texture);
  w.frame_texture = nullptr;
}

// The frame's texture holds the frame: made anew when the frame's size
// changes (or the renderer lost it), then filled from the frame.
bool UploadFrame(Window& w) {
  if (w.frame_texture == nullptr) {
    w.frame_texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        w.frame_width, w.frame_height);
    if (w.frame_texture == nullptr) return false;
  }
  return SDL_UpdateTexture(w.frame_texture, nullptr, w.frame.data(), w.frame_width * 4) == 0;
}

// Step 1: a new frame of the given size, the textures that no longer fit it
// dropped.
std::vector<uint32_t>& NewFrame(Window& w, int width, int height) {
  if (width != w.frame_width || height != w.frame_height) DropTextures(w);
  w.frame_width = width;
  w.frame_height = height;
  w.frame.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  return w.frame;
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
                                 plan.factor_x * w.frame_width, plan.factor_y * w.frame_height);
  if (w.enlarged == nullptr) return false;
  SDL_SetTextureScaleMode(w.enlarged, SDL_ScaleModeLinear);
  w.enlarged_scale = plan;
  return true;
}

// Integer scaling: the frame's texture copied by nearest neighbour into the
// rectangle of whole blocks; false where not even single pixels fit.
bool CopyIntegerScaled(Window& w, int output_width, int output_height) {
  const IntegerScale plan = PlanIntegerScale(w.frame_width, w.frame_height, output_width, output_height);
  if (plan.rect.width == 0) return false;
  const SDL_Rect destination{plan.rect.x, plan.rect.y, plan.rect.width, plan.rect.height};
  SDL_SetTextureScaleMode(w.frame_texture, SDL_ScaleModeNearest);
  SDL_RenderCopy(w.renderer, w.frame_texture, nullptr, &destination);
  w.shown = plan.rect;
  return true;
}

// Sharp scaling: steps 2 and 4.
void CopySharpScaled(Window& w, int output_width, int output_height) {
  const PixelRect fit = FitFourByThree(output_width, output_height);
  const SDL_Rect destination{fit.x, fit.y, fit.width, fit.height};
  w.shown = fit;
  SharpScale plan = PlanSharpScale(w.frame_width, w.frame_height, fit.width, fit.height, w.max_texture_px);
  if (!PrepareEnlarged(w, plan)) plan = {1, 1, false};
  SDL_Texture* shown = w.frame_texture;
  if (w.enlarged != nullptr) {
    SDL_SetTextureScaleMode(w.frame_texture, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(w.renderer, w.enlarged);
    SDL_RenderCopy(w.renderer, w.frame_texture, nullptr, nullptr);
    SDL_SetRenderTarget(w.renderer, nullptr);
    shown = w.enlarged;
  } else {
    SDL_SetTextureScaleMode(w.frame_texture, plan.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, shown, nullptr, &destination);
}

// Steps 2 to 4 from the frame's texture as it stands.
void DrawFrame(Window& w) {
  if (w.frame_texture == nullptr) return;
  int output_width = 0, output_height = 0;
  if (SDL_GetRendererOutputSize(w.renderer, &output_width, &output_height) != 0) return;
  const bool integer = w.scaling == RETROVIEW_SCALING_INTEGER;
  if (integer) {
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
  }
  if (!integer || !CopyIntegerScaled(w, output_width, output_height)) CopySharpScaled(w, output_width, output_height);
  if (!w.Lost()) SDL_RenderPresent(w.renderer);
}

// The hints go before every initialisation: SDL_Quit forgets them.
void SetHints(const char* video_drivers) {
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
  SDL_SetHint(SDL_HINT_VIDEODRIVER, video_drivers);
}

Window* Prepare(const char* video_drivers, const char* server_name, char* why_not, size_t why_not_size) {
  SetHints(video_drivers);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const std::string server = server_name;
    SayWhyNot(server.empty() ? SdlError("cannot open a window") : "cannot reach the display server " + server,
              why_not, why_not_size);
    SDL_Quit();
    return nullptr;
  }
  auto w = std::make_unique<Window>();
  // SDL's stand-in drivers draw where nobody looks, and the picture would
  // then wait for an Enter that no one can give in the window.
  const char* current_driver = SDL_GetCurrentVideoDriver();
  const std::string driver = current_driver != nullptr ? current_driver : "";
  if (driver == "dummy" || driver == "offscreen") {
    SayWhyNot("SDL's " + driver + " video driver shows no window", why_not, why_not_size);
    return nullptr;
  }
  SDL_Rect usable{};
  const WindowSize size = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? DefaultWindowSize(usable.w, usable.h)
                                                                      : kPreferredWindowSize;
  // Hidden until shown: an OpenGL renderer makes the window anew, which
  // would otherwise flash on the desktop. Untitled until it is named.
  w->window = SDL_CreateWindow(nullptr, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (w->window == nullptr) {
    SayWhyNot(SdlError("cannot open a window"), why_not, why_not_size);
    return nullptr;
  }
  // From here a lost display server may show up in any call; none may
  // follow it.
  WatchX11Connection(w->window, w->x11.get());
  const auto lost = [&] {
    if (!w->Lost()) return false;
    SayWhyNot(std::string("the connection to the display server ") + server_name + " was lost", why_not,
              why_not_size);
    return true;
  };
  SDL_SetWindowMinimumSize(w->window, 160, 120);
  if (lost()) return nullptr;
  // Any renderer with render targets (the software one has them too). No
  // vsync: the machine paces the frames itself and must not block in a
  // present while the picture is drawn.
  w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_TARGETTEXTURE);
  if (lost()) return nullptr;
  if (w->renderer == nullptr) {
    SayWhyNot(SdlError("cannot draw in a window"), why_not, why_not_size);
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(w->renderer, &info) == 0) {
    if (info.max_texture_width > 0) w->max_texture_px = std::min(w->max_texture_px, info.max_texture_width);
    if (info.max_texture_height > 0) w->max_texture_px = std::min(w->max_texture_px, info.max_texture_height);
  }
  // Only keys are wanted, never composed text (which would start an input
  // method for nothing).
  SDL_StopTextInput();
  // An OpenGL renderer has made the window anew: this is the one shown.
  BlackenX11Window(w->window);
  if (lost()) return nullptr;
  return w.release();
}

void SetTitle(Window* w, const char* title) {
  if (!w->Lost()) SDL_SetWindowTitle(w->window, title);
  if (!w->Lost()) NameX11Window(w->window, title);
}

int32_t Show(Window* w, const char* title) {
  SetTitle(w, title);
  if (!w->Lost()) SDL_ShowWindow(w->window);
  return w->Lost() ? 0 : 1;
}

void PresentScreen(Window* w, const uint8_t* color_numbers, int32_t width, int32_t height, const uint32_t* colors) {
  if (width <= 0 || height <= 0 || w->Lost()) return;
  uint32_t opaque[256];
  for (int i = 0; i < 256; ++i) opaque[i] = kOpaque | colors[i];
  std::vector<uint32_t>& frame = NewFrame(*w, width, height);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = opaque[color_numbers[i]];
  if (UploadFrame(*w)) DrawFrame(*w);
}

void PresentCanvas(Window* w, const uint32_t* rgb, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || w->Lost()) return;
  std::vector<uint32_t>& frame = NewFrame(*w, width, height);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = kOpaque | (rgb[i] & 0xFFFFFFu);
  if (UploadFrame(*w)) DrawFrame(*w);
}

int32_t Pump(Window* w, const RetroviewWindowEvent** events) {
  w->events.clear();
  w->dropped.clear();
  PumpNeeds needs;
  SDL_Event event;
  while (!w->Lost() && SDL_PollEvent(&event) != 0) TakeEvent(*w, event, needs);
  if (w->Lost()) {
    w->events.push_back({RETROVIEW_EVENT_DISPLAY_LOST, 0, 0, 0, 0, 0, nullptr});
  } else if (needs.reload) {
    // Every texture is gone with the device: made anew from the frame.
    DropTextures(*w);
    if (!w->frame.empty() && UploadFrame(*w)) DrawFrame(*w);
  } else if (needs.redraw) {
    DrawFrame(*w);
  }
  *events = w->events.data();
  return static_cast<int32_t>(w->events.size());
}

void SetScaling(Window* w, int32_t scaling) {
  if (w->scaling == scaling) return;
  w->scaling = scaling;
  if (!w->Lost()) DrawFrame(*w);
}

void Close(Window* w) { delete w; }

constexpr RetroviewWindowApi kApi{
    RETROVIEW_WINDOW_ABI_VERSION, Prepare, Show, SetTitle, PresentScreen, PresentCanvas, SetScaling, Pump, Close,
};

}  // namespace
}  // namespace retroview

extern "C" __attribute__((visibility("default"))) const RetroviewWindowApi* retroview_window_api(void) {
  return &retroview::kApi;
}
