#include "pc/host/window/x11_connection.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace retroview {
namespace {

// Xlib's own handler prints a line about the broken connection before its
// exit handler ends the process; the run says it in its own words instead.
int QuietIoError(Display*) { return 0; }

void MarkLost(Display*, void* lost) { static_cast<X11Lost*>(lost)->lost = true; }

struct X11Window {
  Display* display = nullptr;
  ::Window window = 0;
};

X11Window X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

}  // namespace

void WatchX11Connection(SDL_Window* window, X11Lost* lost) {
  const X11Window x = X11WindowOf(window);
  if (x.display == nullptr) return;
  XSetIOErrorHandler(QuietIoError);
  XSetIOErrorExitHandler(x.display, MarkLost, lost);
}

void BlackenX11Window(SDL_Window* window) {
  const X11Window x = X11WindowOf(window);
  if (x.display != nullptr) XSetWindowBackground(x.display, x.window, BlackPixel(x.display, DefaultScreen(x.display)));
}

void NameX11Window(SDL_Window* window, const char* title) {
  const X11Window x = X11WindowOf(window);
  if (x.display == nullptr) return;
  XChangeProperty(x.display, x.window, XInternAtom(x.display, "_NET_WM_NAME", False),
                  XInternAtom(x.display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
  XFlush(x.display);
}

bool X11WindowSize(SDL_Window* window, int& width, int& height) {
  const X11Window x = X11WindowOf(window);
  if (x.display == nullptr) return false;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x.display, x.window, &attributes) == 0) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

}  // namespace retroview
