#pragma once
// The window module's own record of one window: what SDL made, the last
// frame, and what the last pump reported. Module-internal; the program sees
// only the opaque RetroviewWindow of window_abi.h.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/window/x11_connection.h"
#include "pc/host/window_abi.h"
#include "pc/host/window_scaling.h"

// Longest texture side used even where the renderer allows more.
inline constexpr int kTextureSideLimit = 8192;

struct RetroviewWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // The last frame as window colours, kept to make the textures anew when
  // the renderer loses them.
  std::vector<uint32_t> frame;
  int frame_width = 0, frame_height = 0;
  SDL_Texture* frame_texture = nullptr;    // the frame, one texel a pixel
  SDL_Texture* enlarged = nullptr;         // the frame enlarged by whole factors
  retroview::SharpScale enlarged_scale{};  // what `enlarged` holds
  int max_texture_px = kTextureSideLimit;
  int32_t scaling = RETROVIEW_SCALING_SHARP;
  retroview::PixelRect shown{};  // where the last drawing put the frame, in output pixels
  std::vector<RetroviewWindowEvent> events;  // the last pump's
  std::deque<std::string> dropped;           // the paths its drops name (a deque: they never move)
  // The key each physical key went down as, so that it comes up as the same
  // key whatever the modifiers are by then.
  std::array<int32_t, SDL_NUM_SCANCODES> held{};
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
    if (enlarged != nullptr) SDL_DestroyTexture(enlarged);
    if (frame_texture != nullptr) SDL_DestroyTexture(frame_texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
};
