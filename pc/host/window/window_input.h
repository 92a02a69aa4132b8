#pragma once
// What the window system's events mean to the window: the user's keys,
// clicks and drops become the events of window_abi.h; fullscreen is toggled
// here; exposure and resizing ask for the frame to be drawn again.
#include <SDL.h>

#include "pc/host/window/module_window.h"

namespace retroview {

// What the window must do after the pump's events.
struct PumpNeeds {
  bool redraw = false;  // draw the frame again (exposed, resized)
  bool reload = false;  // the renderer lost its textures: make them anew from the frame
};

// Adds what `event` means to `window.events` and `needs`.
void TakeEvent(RetroviewWindow& window, const SDL_Event& event, PumpNeeds& needs);

}  // namespace retroview
