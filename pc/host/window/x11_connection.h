#pragma once
// The window's connection to an X11 display server, looked after where SDL
// does not: Xlib ends the whole process when the connection breaks (the
// server stopped, the session ended), and the run must outlive its window.
#include <SDL.h>

#include <memory>

namespace retroview {

// Set by Xlib's handler when the connection is lost. From then on nothing
// may touch the display, so no SDL video call may be made at all, not even
// SDL_Quit: the window module only lets go of its own memory.
struct X11Lost {
  bool lost = false;
};

// Hands the run the news of a lost connection instead of ending it, from
// the first window on (SDL gives no way to the connection before one is
// made). Nothing happens where the window is not on X11. `lost` must
// outlive every Xlib call on the window's display.
void WatchX11Connection(SDL_Window* window, X11Lost* lost);

// Has the X server paint the window black where nothing has been drawn
// yet: before the first frame and on every expose, at no cost to the run.
void BlackenX11Window(SDL_Window* window);

// Names the window in UTF-8 for desktops that read the EWMH name (SDL,
// in the C locale, leaves that name out when the title is not ASCII).
void NameX11Window(SDL_Window* window, const char* title);

// The window's size as the X server has it, which may not be SDL's idea of
// it: asked for fullscreen that no window manager grants, SDL takes the
// desktop's size for the window's. False where the window is not on X11.
bool X11WindowSize(SDL_Window* window, int& width, int& height);

// Whether a window manager runs that says it grants fullscreen
// (_NET_WM_STATE_FULLSCREEN among its _NET_SUPPORTED); false where none
// does, and where the window is not on X11.
bool X11ManagerOffersFullscreen(SDL_Window* window);

}  // namespace retroview
