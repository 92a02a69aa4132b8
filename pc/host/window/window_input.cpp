/*
 * Turns SDL events, one at a time, into entries of the window's event list, or into flags that ask
 * the caller to draw again or make the textures anew. TakeEvent sorts by event type and passes
 * keys, clicks and dropped files to a helper each; nothing is drawn here. Presses and releases are
 * tied together across calls by `held`, indexed by physical key. Drop events point into `dropped`,
 * so that list must outlive the reading of the events.
 */
#include "pc/host/window/window_input.h"

namespace retroview {
namespace {

// The desktop flag includes SDL's plain fullscreen bit, so either kind of fullscreen counts.
bool IsFullscreen(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void ToggleFullscreen(SDL_Window* window) {
  SDL_SetWindowFullscreen(window, IsFullscreen(window) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The key a key event names, or 0 for one the window does not report.
int32_t ReportedKey(const SDL_Keysym& key) {
  // Only the letters at the end ask for this; Enter, the arrows and the digits are reported even
  // with Ctrl or Alt down.
  const bool plain = (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return RETROVIEW_KEY_ENTER;
    case SDLK_ESCAPE: return RETROVIEW_KEY_ESCAPE;
    case SDLK_F1: return RETROVIEW_KEY_HELP;
    case SDLK_TAB: return RETROVIEW_KEY_TAB;
    case SDLK_SPACE: return RETROVIEW_KEY_SPACE;
    case SDLK_LEFT: return RETROVIEW_KEY_LEFT;
    case SDLK_RIGHT: return RETROVIEW_KEY_RIGHT;
    case SDLK_PAGEUP: return RETROVIEW_KEY_PAGE_UP;
    case SDLK_PAGEDOWN: return RETROVIEW_KEY_PAGE_DOWN;
    default: break;
  }
  // Key codes are the unshifted symbols, so "?" is found where layouts put it.
  if (key.sym == SDLK_QUESTION || (shift && (key.sym == SDLK_SLASH || key.sym == 0xDF /* ß */)))
    return RETROVIEW_KEY_HELP;
  // Digits by the key's place, as layouts that need Shift for them have it.
  if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_7)
    return RETROVIEW_KEY_DIGIT_1 + (key.scancode - SDL_SCANCODE_1);
  if (key.scancode >= SDL_SCANCODE_KP_1 && key.scancode <= SDL_SCANCODE_KP_7)
    return RETROVIEW_KEY_DIGIT_1 + (key.scancode - SDL_SCANCODE_KP_1);
  if (!plain) return 0;
  switch (key.sym) {
    case SDLK_q: return RETROVIEW_KEY_ESCAPE;
    case SDLK_i: return RETROVIEW_KEY_I;
    case SDLK_m: return RETROVIEW_KEY_M;
    case SDLK_s: return RETROVIEW_KEY_S;
    default: return 0;
  }
}

void TakeKey(RetroviewWindow& w, const SDL_KeyboardEvent& key) {
  // A held key's repeats are not further presses.
  if (key.repeat != 0 || key.keysym.scancode < 0 || key.keysym.scancode >= SDL_NUM_SCANCODES) return;
  // Zero means that no reported press is outstanding for this physical key.
  int32_t& held = w.held[key.keysym.scancode];
  if (key.type == SDL_KEYUP) {
    // The stored key is used because the modifiers may have changed: after Shift and "/" went down
    // as HELP, "/" let go without Shift would map to 0.
    if (held != 0) w.events.push_back({RETROVIEW_EVENT_KEY_UP, held, 0, 0, 0, 0, nullptr});
    held = 0;
    return;
  }
  const bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
  // Tested before ReportedKey, which returns ENTER whatever Alt is. `held` stays 0, so the release
  // is not reported either.
  if (key.keysym.sym == SDLK_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0)) {
    ToggleFullscreen(w.window);
    return;
  }
  held = ReportedKey(key.keysym);
  if (held != 0) w.events.push_back({RETROVIEW_EVENT_KEY_DOWN, held, 0, 0, 0, 0, nullptr});
}

// A click at a point of the window (SDL's window coordinates, which a
// high-density display scales) in the pixels of the frame shown.
void TakeClick(RetroviewWindow& w, const SDL_MouseButtonEvent& button) {
  int window_width = 0, window_height = 0, output_width = 0, output_height = 0;
  SDL_GetWindowSize(w.window, &window_width, &window_height);
  if (SDL_GetRendererOutputSize(w.renderer, &output_width, &output_height) != 0 || window_width <= 0 ||
      window_height <= 0)
    return;
  // Widened before multiplying so the product cannot overflow: x 100 in a window 800 wide with
  // 1600 output pixels gives 200.
  const int x = static_cast<int>(int64_t{button.x} * output_width / window_width);
  const int y = static_cast<int>(int64_t{button.y} * output_height / window_height);
  const FramePoint point = PointInFrame(w.shown, w.frame_width, w.frame_height, x, y);
  // Every button is reported with its number, and clicks beside the picture too, with the last
  // number 0.
  w.events.push_back({RETROVIEW_EVENT_CLICK, 0, button.button, point.x, point.y, point.on_picture ? 1 : 0, nullptr});
}

void TakeDrop(RetroviewWindow& w, char* file) {
  if (file == nullptr) return;
  // Copied first, since SDL hands over the string and it is freed next.
  w.dropped.emplace_back(file);
  SDL_free(file);
  w.events.push_back({RETROVIEW_EVENT_DROP, 0, 0, 0, 0, 0, w.dropped.back().c_str()});
}

}  // namespace

// The flags are only ever set here, so one `needs` can gather a whole run of events.
void TakeEvent(RetroviewWindow& w, const SDL_Event& event, PumpNeeds& needs) {
  switch (event.type) {
    case SDL_QUIT: w.events.push_back({RETROVIEW_EVENT_CLOSE_REQUESTED, 0, 0, 0, 0, 0, nullptr}); break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: w.events.push_back({RETROVIEW_EVENT_CLOSE_REQUESTED, 0, 0, 0, 0, 0, nullptr}); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: needs.redraw = true; break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: TakeKey(w, event.key); break;
    case SDL_MOUSEBUTTONDOWN: TakeClick(w, event.button); break;
    case SDL_DROPFILE: TakeDrop(w, event.drop.file); break;
    // Here the textures survive but render targets lose their contents; a device reset loses the
    // textures themselves.
    case SDL_RENDER_TARGETS_RESET: needs.redraw = true; break;
    case SDL_RENDER_DEVICE_RESET: needs.reload = true; break;
    default: break;
  }
}

}  // namespace retroview
