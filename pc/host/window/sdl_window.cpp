// The window module: the monitor window through SDL2's 2D renderer, behind
// the C table of window_abi.h. A frame is drawn in four steps:
//   1. the screen's colour numbers become window colours in a streaming
//      texture of the screen's own size, one texel a pixel;
//   2. that is enlarged by whole factors, nearest neighbour, into a render
//      target (see window_scaling.h);
//   3. the window is cleared to black (the letterbox);
//   4. the enlarged screen is scaled linearly into the 4:3 rectangle.
// With integer scaling, steps 2 and 4 are one copy by nearest neighbour into
// a rectangle of whole blocks. Move, resize and expose only repeat steps 2
// to 4 from the last frame.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/window/x11_connection.h"
#include "pc/host/window_abi.h"
#include "pc/host/window_scaling.h"

namespace retroview {
namespace {

// Longest texture side used even where the renderer allows more.
constexpr int kTextureSideLimit = 8192;

constexpr uint32_t kOpaque = 0xFF000000u;

void SayWhyNot(const std::string& why, char* out, size_t size) {
  if (out == nullptr || size == 0) return;
  const size_t n = std::min(why.size(), size - 1);
  std::memcpy(out, why.data(), n);
  out[n] = '\0';
}

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace
}  // namespace retroview

struct RetroviewWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // The last frame as window colours, kept to make the textures anew when
  // the renderer loses them.
  std::vector<uint32_t> frame;
  SDL_Texture* screen = nullptr;           // the frame, one texel a pixel
  SDL_Texture* enlarged = nullptr;         // the screen enlarged by whole factors
  retroview::SharpScale enlarged_scale{};  // what `enlarged` holds
  int screen_width = 0, screen_height = 0;
  int max_texture_px = retroview::kTextureSideLimit;
  int32_t scaling = RETROVIEW_SCALING_SHARP;
  int32_t placement = RETROVIEW_PLACE_AS_SCREEN;  // the frame's
  std::vector<uint32_t> overlay;                  // laid over the frame, ARGB; empty: none
  int overlay_width = 0, overlay_height = 0;
  SDL_Texture* overlay_texture = nullptr;
  std::vector<RetroviewWindowEvent> events;  // the last pump's
  std::vector<std::string> dropped;          // the paths the last pump's drops name
  // The keys held, as their press was reported: the letting go is reported
  // as the same key, whatever modifiers have been let go before it.
  std::map<SDL_Scancode, std::pair<int32_t, int32_t>> held;
  SDL_Rect picture{};              // where the picture was last drawn (4:3, or whole blocks)
  Uint32 fullscreen_asked_at = 0;  // SDL_GetTicks() of a fullscreen not yet seen granted; 0: none
  std::unique_ptr<retroview::X11Lost> x11 = std::make_unique<retroview::X11Lost>();

  RetroviewWindow() = default;
  RetroviewWindow(const RetroviewWindow&) = delete;
  RetroviewWindow& operator=(const RetroviewWindow&) = delete;
  bool Lost() const { return x11->lost; }
  ~RetroviewWindow() {
    if (Lost()) {
      // Xlib may still call its handler on the dead connection, with this.
      static_cast<void>(x11.release());
      return;
    }
    if (overlay_texture != nullptr) SDL_DestroyTexture(overlay_texture);
    if (enlarged != nullptr) SDL_DestroyTexture(enlarged);
    if (screen != nullptr) SDL_DestroyTexture(screen);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
};

namespace retroview {
namespace {

using Window = RetroviewWindow;

void DropTextures(Window& w) {
  if (w.overlay_texture != nullptr) SDL_DestroyTexture(w.overlay_texture);
  w.overlay_texture = nullptr;
  if (w.enlarged != nullptr) SDL_DestroyTexture(w.enlarged);
  w.enlarged = nullptr;
  if (w.screen != nullptr) SDL_DestroyTexture(w.screen);
  w.screen = nullptr;
}

// The screen texture holds the frame: made anew when the frame's size
// changes (or the renderer lost it), then filled from the frame.
bool UploadFrame(Window& w) {
  if (w.screen == nullptr) {
    w.screen = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w.screen_width,
                                 w.screen_height);
    if (w.screen == nullptr) return false;
  }
  return SDL_UpdateTexture(w.screen, nullptr, w.frame.data(), w.screen_width * 4) == 0;
}

// Step 1: a new frame of the given size, the textures that no longer fit it
// dropped.
std::vector<uint32_t>& NewFrame(Window& w, int width, int height) {
  if (width != w.screen_width || height != w.screen_height) DropTextures(w);
  w.screen_width = width;
  w.screen_height = height;
  w.frame.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  return w.frame;
}

// Makes `enlarged` the size the plan needs (or drops it when the plan needs
// none); false if the renderer refuses, in which case the caller falls back
// to nearest neighbour.
bool PrepareEnlarged(Window& w, const SharpScale& plan) {
  const bool needed = plan.smooth && (plan.factor_x > 1 || plan.factor_y > 1);
  const bool fits =
      w.enlarged != nullptr && w.enlarged_scale.factor_x == plan.factor_x && w.enlarged_scale.factor_y == plan.factor_y;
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

// Steps 2 and 4 into `rect`: the screen enlarged by whole factors, then
// linearly to the rect (or by nearest neighbour alone, see window_scaling.h).
void CopyScaled(Window& w, const PixelRect& rect) {
  const SDL_Rect destination{rect.x, rect.y, rect.width, rect.height};
  w.picture = destination;
  SharpScale plan = PlanSharpScale(w.screen_width, w.screen_height, rect.width, rect.height, w.max_texture_px);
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
}

// Integer scaling by the rule every surface places its screen by: whole
// blocks copied by nearest neighbour; or whole rows with the columns scaled
// sharply (the enlarged screen is then exactly as tall as the rect, so the
// linear step leaves the rows as they are); or, where not even one window
// row a screen row fits, the screen shrunk to the largest 4:3 rect.
void CopyIntegerScaled(Window& w, int output_width, int output_height) {
  const Placement placed = PlaceByIntegerRule(w.screen_width, w.screen_height, output_width, output_height);
  if (placed.kind != PlacementKind::blocks) return CopyScaled(w, placed.rect);
  const SDL_Rect destination{placed.rect.x, placed.rect.y, placed.rect.width, placed.rect.height};
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_SetTextureScaleMode(w.screen, SDL_ScaleModeNearest);
  SDL_RenderCopy(w.renderer, w.screen, nullptr, &destination);
  w.picture = destination;
}

// Sharp scaling: the largest 4:3 rect.
void CopySharpScaled(Window& w, int output_width, int output_height) {
  CopyScaled(w, FitFourByThree(output_width, output_height));
}

// The overlay over the frame, pixel for pixel, centred a little above the
// bottom edge (at the top where the window is too low for that).
void DrawOverlay(Window& w, int output_width, int output_height) {
  if (w.overlay.empty()) return;
  if (w.overlay_texture == nullptr) {
    w.overlay_texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          w.overlay_width, w.overlay_height);
    if (w.overlay_texture == nullptr) return;
    SDL_SetTextureBlendMode(w.overlay_texture, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(w.overlay_texture, nullptr, w.overlay.data(), w.overlay_width * 4);
  }
  const int margin = output_height / 20;
  const SDL_Rect place{(output_width - w.overlay_width) / 2, std::max(0, output_height - w.overlay_height - margin),
                       w.overlay_width, w.overlay_height};
  SDL_RenderCopy(w.renderer, w.overlay_texture, nullptr, &place);
}

// Steps 2 to 4 from the screen texture as it stands.
void DrawFrame(Window& w) {
  if (w.screen == nullptr) return;
  int output_width = 0, output_height = 0;
  if (SDL_GetRendererOutputSize(w.renderer, &output_width, &output_height) != 0) return;
  if (w.placement == RETROVIEW_PLACE_WHOLE) {
    SDL_SetTextureScaleMode(w.screen, SDL_ScaleModeNearest);
    SDL_RenderCopy(w.renderer, w.screen, nullptr, nullptr);
    w.picture = {0, 0, output_width, output_height};
  } else {
    if (w.scaling == RETROVIEW_SCALING_INTEGER)
      CopyIntegerScaled(w, output_width, output_height);
    else
      CopySharpScaled(w, output_width, output_height);
  }
  DrawOverlay(w, output_width, output_height);
  if (!w.Lost()) SDL_RenderPresent(w.renderer);
}

void SetFullscreen(Window* w, int32_t fullscreen) {
  if (w->Lost()) return;
  SDL_SetWindowFullscreen(w->window, fullscreen != 0 ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  w->fullscreen_asked_at = fullscreen != 0 ? std::max<Uint32>(SDL_GetTicks(), 1) : 0;
}

// How long a window manager that offers fullscreen may take to grant it
// (a loaded machine makes it slow); one that does not offer it, or none, is
// not waited for.
constexpr Uint32 kFullscreenPatienceMs = 3000;

// Fullscreen is a state the window manager grants; without one, or with one
// that refuses it, SDL still takes the desktop's size for the window's and
// would draw the picture for a window the size of the desktop, of which the
// window shows the top-left part. Where no window manager offers it, or
// once the one that does has had its time, and the window is not that
// size, SDL is told the window is not
// fullscreen: the picture is drawn at the window's real size, and the next
// request to leave fullscreen finds it left already.
bool FullscreenRefused(Window& w) {
  if (w.fullscreen_asked_at == 0) return false;
  if (SDL_GetTicks() - w.fullscreen_asked_at < kFullscreenPatienceMs && X11ManagerOffersFullscreen(w.window))
    return false;
  w.fullscreen_asked_at = 0;
  if ((SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) return false;
  int sdl_width = 0, sdl_height = 0, real_width = 0, real_height = 0;
  SDL_GetWindowSize(w.window, &sdl_width, &sdl_height);
  if (!X11WindowSize(w.window, real_width, real_height)) return false;
  if (real_width == sdl_width && real_height == sdl_height) return false;
  SDL_SetWindowFullscreen(w.window, 0);
  // Leaving it, SDL keeps the desktop's size as the window's: told the real one.
  SDL_SetWindowSize(w.window, real_width, real_height);
  return true;
}

int32_t ModifiersOf(Uint16 mod) {
  int32_t mods = 0;
  if ((mod & KMOD_SHIFT) != 0) mods |= RETROVIEW_MOD_SHIFT;
  if ((mod & KMOD_CTRL) != 0) mods |= RETROVIEW_MOD_CTRL;
  if ((mod & KMOD_ALT) != 0) mods |= RETROVIEW_MOD_ALT;
  if ((mod & KMOD_GUI) != 0) mods |= RETROVIEW_MOD_GUI;
  return mods;
}

// The key as the window reports it (window_abi.h), or 0 for one it does not.
int32_t KeyOf(const SDL_Keysym& keysym) {
  // Digits by the key's place: some layouts need Shift for them.
  const SDL_Scancode place = keysym.scancode;
  if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9) return '1' + (place - SDL_SCANCODE_1);
  if (place == SDL_SCANCODE_0) return '0';
  if (place >= SDL_SCANCODE_KP_1 && place <= SDL_SCANCODE_KP_9) return '1' + (place - SDL_SCANCODE_KP_1);
  if (place == SDL_SCANCODE_KP_0) return '0';
  const SDL_Keycode sym = keysym.sym;
  const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return RETROVIEW_KEY_ENTER;
    case SDLK_ESCAPE:
      return RETROVIEW_KEY_ESCAPE;
    case SDLK_TAB:
      return RETROVIEW_KEY_TAB;
    case SDLK_LEFT:
      return RETROVIEW_KEY_LEFT;
    case SDLK_RIGHT:
      return RETROVIEW_KEY_RIGHT;
    case SDLK_UP:
      return RETROVIEW_KEY_UP;
    case SDLK_DOWN:
      return RETROVIEW_KEY_DOWN;
    case SDLK_PAGEUP:
      return RETROVIEW_KEY_PAGE_UP;
    case SDLK_PAGEDOWN:
      return RETROVIEW_KEY_PAGE_DOWN;
    case SDLK_HOME:
      return RETROVIEW_KEY_HOME;
    case SDLK_END:
      return RETROVIEW_KEY_END;
    case SDLK_BACKSPACE:
      return RETROVIEW_KEY_BACKSPACE;
    case SDLK_DELETE:
      return RETROVIEW_KEY_DELETE;
    // '?' on the layouts that put it over '/' (US) or over 'ß' (German)
    case SDLK_SLASH:
      return shift ? '?' : '/';
    case 0xDF:
      return shift ? '?' : 0;
    default:
      break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return RETROVIEW_KEY_F1 + (sym - SDLK_F1);
  if (sym >= 'A' && sym <= 'Z') return sym - 'A' + 'a';
  if (sym >= ' ' && sym <= '~') return sym;
  return 0;
}

void ReportKey(Window& w, const SDL_KeyboardEvent& key) {
  const SDL_Scancode place = key.keysym.scancode;
  std::pair<int32_t, int32_t> reported{KeyOf(key.keysym), ModifiersOf(key.keysym.mod)};
  if (key.type == SDL_KEYDOWN) {
    if (reported.first == 0) return;
    w.held[place] = reported;
    w.events.push_back({RETROVIEW_EVENT_KEY_DOWN, reported.first, reported.second, 0, 0, nullptr});
    return;
  }
  if (const auto found = w.held.find(place); found != w.held.end()) {
    reported = found->second;
    w.held.erase(found);
  }
  if (reported.first != 0) w.events.push_back({RETROVIEW_EVENT_KEY_UP, reported.first, reported.second, 0, 0, nullptr});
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

Window* Prepare(const char* video_drivers, const char* server_name, int32_t screen_width, int32_t screen_height,
                char* why_not, size_t why_not_size) {
  SetHints(video_drivers);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const std::string server = server_name;
    SayWhyNot(server.empty() ? SdlError("cannot open a window") : "cannot reach the display server " + server, why_not,
              why_not_size);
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
  const WindowSize size = SDL_GetDisplayUsableBounds(0, &usable) == 0
                              ? DefaultWindowSize(usable.w, usable.h, screen_width, screen_height)
                              : kPreferredWindowSize;
  // Hidden until shown: an OpenGL renderer makes the window anew, which
  // would otherwise flash on the desktop. Untitled until then: a first
  // title would stay in the X11 window's UTF-8 name when SDL cannot convert
  // a later one in the C locale.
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
    SayWhyNot(std::string("the connection to the display server ") + server_name + " was lost", why_not, why_not_size);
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

// SDL names the window for desktops that read the EWMH name only where it
// can convert the title in the locale, and the program's is "C": the UTF-8
// name is set here too.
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
  w->placement = RETROVIEW_PLACE_AS_SCREEN;
  uint32_t opaque[256];
  for (int i = 0; i < 256; ++i) opaque[i] = kOpaque | colors[i];
  std::vector<uint32_t>& frame = NewFrame(*w, width, height);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = opaque[color_numbers[i]];
  if (UploadFrame(*w)) DrawFrame(*w);
}

void PresentRgb(Window* w, const uint32_t* rgb, int32_t width, int32_t height, int32_t placement) {
  if (width <= 0 || height <= 0 || w->Lost()) return;
  w->placement = placement == RETROVIEW_PLACE_WHOLE ? RETROVIEW_PLACE_WHOLE : RETROVIEW_PLACE_AS_SCREEN;
  std::vector<uint32_t>& frame = NewFrame(*w, width, height);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = kOpaque | rgb[i];
  if (UploadFrame(*w)) DrawFrame(*w);
}

void SetOverlay(Window* w, const uint32_t* argb, int32_t width, int32_t height) {
  if (w->overlay_texture != nullptr) SDL_DestroyTexture(w->overlay_texture);
  w->overlay_texture = nullptr;
  w->overlay.clear();
  if (width > 0 && height > 0 && argb != nullptr) {
    w->overlay.assign(argb, argb + static_cast<size_t>(width) * static_cast<size_t>(height));
    w->overlay_width = width;
    w->overlay_height = height;
  }
  if (!w->Lost() && w->screen != nullptr) DrawFrame(*w);
}

// A point of the window in the renderer's output pixels: mouse positions
// are in window units, and the picture was placed in output pixels, which
// differ on a high-density display.
void OutputPoint(const Window& w, int window_x, int window_y, int& x, int& y) {
  int window_width = 1, window_height = 1, output_width = 1, output_height = 1;
  SDL_GetWindowSize(w.window, &window_width, &window_height);
  if (SDL_GetRendererOutputSize(w.renderer, &output_width, &output_height) != 0) {
    output_width = window_width;
    output_height = window_height;
  }
  x = static_cast<int>(int64_t{window_x} * output_width / std::max(window_width, 1));
  y = static_cast<int>(int64_t{window_y} * output_height / std::max(window_height, 1));
}

// A point of the window in ten-thousandths of the picture's width and height.
void PicturePoint(const Window& w, int window_x, int window_y, int32_t& x, int32_t& y) {
  int px = 0, py = 0;
  OutputPoint(w, window_x, window_y, px, py);
  const PicturePlace place = PlaceInPicture({w.picture.x, w.picture.y, w.picture.w, w.picture.h}, px, py);
  x = place.x;
  y = place.y;
}

// Where the pointer is on the drawing area, and whether the left button is held.
void ReportPointer(Window& w, int window_x, int window_y, bool held) {
  int x = 0, y = 0;
  OutputPoint(w, window_x, window_y, x, y);
  w.events.push_back({RETROVIEW_EVENT_POINTER, held ? 1 : 0, 0, x, y, nullptr});
}

// What the events taken call for once they are all in.
struct PumpNeeds {
  bool redraw = false;   // the frame drawn again
  bool reload = false;   // its textures made anew, the device having lost them
  bool resized = false;  // the drawing area's size told
};

void TakeWindowEvent(Window& w, const SDL_WindowEvent& event, PumpNeeds& needs) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      w.events.push_back({RETROVIEW_EVENT_CLOSE_REQUESTED, 0, 0, 0, 0, nullptr});
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_SHOWN:
      needs.resized = true;
      needs.redraw = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
      needs.redraw = true;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      w.events.push_back({RETROVIEW_EVENT_POINTER, 0, 0, -1, -1, nullptr});
      break;
    default:
      break;
  }
}

void TakeEvent(Window& w, const SDL_Event& event, PumpNeeds& needs) {
  switch (event.type) {
    case SDL_QUIT:
      w.events.push_back({RETROVIEW_EVENT_CLOSE_REQUESTED, 0, 0, 0, 0, nullptr});
      break;
    case SDL_WINDOWEVENT:
      TakeWindowEvent(w, event.window, needs);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A held key's repeats are not further presses.
      if (event.key.repeat == 0) ReportKey(w, event.key);
      break;
    case SDL_MOUSEMOTION:
      ReportPointer(w, event.motion.x, event.motion.y, (event.motion.state & SDL_BUTTON_LMASK) != 0);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) ReportPointer(w, event.button.x, event.button.y, false);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        ReportPointer(w, event.button.x, event.button.y, true);
        RetroviewWindowEvent click{RETROVIEW_EVENT_CLICK, 0, 0, 0, 0, nullptr};
        PicturePoint(w, event.button.x, event.button.y, click.x, click.y);
        w.events.push_back(click);
      }
      break;
    case SDL_MOUSEWHEEL:
      if (event.wheel.y != 0) {
        // Natural scrolling turns the wheel's numbers round: the notches
        // are told the way the wheel itself turned.
        const int32_t notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        w.events.push_back({RETROVIEW_EVENT_WHEEL, 0, 0, 0, notches, nullptr});
      }
      break;
    case SDL_DROPFILE:
      if (event.drop.file != nullptr) {
        w.dropped.emplace_back(event.drop.file);
        SDL_free(event.drop.file);
        w.events.push_back({RETROVIEW_EVENT_DROP, 0, 0, 0, 0, nullptr});
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      needs.redraw = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      needs.reload = true;
      break;
    default:
      break;
  }
}

int32_t Pump(Window* w, const RetroviewWindowEvent** events) {
  w->events.clear();
  w->dropped.clear();
  PumpNeeds needs;
  SDL_Event event;
  while (!w->Lost() && SDL_PollEvent(&event) != 0) TakeEvent(*w, event, needs);
  if (!w->Lost() && FullscreenRefused(*w)) {
    w->events.push_back({RETROVIEW_EVENT_FULLSCREEN_REFUSED, 0, 0, 0, 0, nullptr});
    needs.resized = needs.redraw = true;
  }
  int output_width = 0, output_height = 0;
  if (needs.resized && !w->Lost() && SDL_GetRendererOutputSize(w->renderer, &output_width, &output_height) == 0)
    w->events.push_back({RETROVIEW_EVENT_RESIZED, 0, 0, output_width, output_height, nullptr});
  if (w->Lost()) {
    w->events.push_back({RETROVIEW_EVENT_DISPLAY_LOST, 0, 0, 0, 0, nullptr});
  } else if (needs.reload) {
    // Every texture is gone with the device: made anew from the frame.
    DropTextures(*w);
    if (!w->frame.empty() && UploadFrame(*w)) DrawFrame(*w);
  } else if (needs.redraw) {
    DrawFrame(*w);
  }
  // The paths are pointed to only now: the list no longer grows.
  size_t next_drop = 0;
  for (RetroviewWindowEvent& reported : w->events)
    if (reported.kind == RETROVIEW_EVENT_DROP) reported.text = w->dropped[next_drop++].c_str();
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
    RETROVIEW_WINDOW_ABI_VERSION,
    Prepare,
    Show,
    PresentScreen,
    PresentRgb,
    SetOverlay,
    SetTitle,
    SetScaling,
    SetFullscreen,
    Pump,
    Close,
};

}  // namespace
}  // namespace retroview

extern "C" __attribute__((visibility("default"))) const RetroviewWindowApi* retroview_window_api(void) {
  return &retroview::kApi;
}
