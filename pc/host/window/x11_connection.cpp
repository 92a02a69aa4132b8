/*
 * Goes past SDL to the Xlib display and window beneath it and makes direct Xlib calls on them.
 * Every entry point first resolves the SDL window through X11WindowOf; a null display there means
 * no X11, and the call then does nothing or returns false. The connection watcher shares one
 * X11Lost flag with its caller. Nothing here reads that flag, so callers must check it themselves
 * before calling again.
 */
#include "pc/host/window/x11_connection.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace retroview {
namespace {

// Xlib's own handler prints a line about the broken connection before its
// exit handler ends the process; the run says it in its own words instead.
int QuietIoError(Display*) { return 0; }

// Xlib calls this after QuietIoError returns, in place of the default exit handler that would end
// the process.
void MarkLost(Display*, void* lost) { static_cast<X11Lost*>(lost)->lost = true; }

struct X11Window {
  Display* display = nullptr;
  ::Window window = 0;
};

X11Window X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version to learn which struct layout the caller was built with, so it must be
  // set before the query.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

}  // namespace

void WatchX11Connection(SDL_Window* window, X11Lost* lost) {
  const X11Window x = X11WindowOf(window);
  if (x.display == nullptr) return;
  // This handler is process-wide, while the exit handler below belongs to this one display.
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
  // Format 8 makes the length a count of bytes, so strlen suits UTF-8 and leaves the terminator
  // out.
  XChangeProperty(x.display, x.window, XInternAtom(x.display, "_NET_WM_NAME", False),
                  XInternAtom(x.display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
  // XChangeProperty only queues its request; the flush sends it now.
  XFlush(x.display);
}

bool X11WindowSize(SDL_Window* window, int& width, int& height) {
  const X11Window x = X11WindowOf(window);
  if (x.display == nullptr) return false;
  XWindowAttributes attributes{};
  // Zero means failure here, and the caller's width and height stay untouched.
  if (XGetWindowAttributes(x.display, x.window, &attributes) == 0) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

bool X11ManagerOffersFullscreen(SDL_Window* window) {
  const X11Window x = X11WindowOf(window);
  if (x.display == nullptr) return false;
  const ::Window root = DefaultRootWindow(x.display);
  // A missing property or one of another type still yields Success, so type and format are checked
  // before `look` runs. Xlib delivers format-32 items as longs, which is why they can be read as
  // Atom.
  const auto atoms = [&](const char* property, Atom type, const std::function<bool(const Atom*, unsigned long)>& look) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(x.display, root, XInternAtom(x.display, property, False), 0, 4096, False, type,
                                         &actual, &format, &count, &after, &data) == Success &&
                      actual == type && format == 32;
    const bool found = read && look(reinterpret_cast<const Atom*>(data), count);
    if (data != nullptr) XFree(data);
    return found;
  };
  const bool managed =
      atoms("_NET_SUPPORTING_WM_CHECK", XA_WINDOW, [](const Atom*, unsigned long count) { return count > 0; });
  const Atom fullscreen = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
  return managed && atoms("_NET_SUPPORTED", XA_ATOM, [fullscreen](const Atom* supported, unsigned long count) {
           return std::find(supported, supported + count, fullscreen) != supported + count;
         });
}

}  // namespace retroview
