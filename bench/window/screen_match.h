#pragma once
// Whether the window shows a screen: every screen pixel's centre, in the
// largest 4:3 rectangle the window holds, has that pixel's colour. The
// seams between pixels may be mixed by the window's smoothing; the centres
// are not.
#include <cstdint>
#include <string>
#include <vector>

#include "window/window_watch.h"

namespace retroview::bench {

struct Screen {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB row by row
};

// An RGB file (as rgbconv writes from a screenshot); throws
// std::runtime_error when it cannot be read whole.
Screen ReadRgbScreen(const std::string& path);

// The window row that holds the centres of screen row `y` in a window of
// that height.
int WindowRowOf(const WindowLook& look, const Screen& screen, int y);

// Every screen pixel whose centre lies in the look's band shows its colour
// (for a look at the whole window: the window shows the screen).
bool ShowsScreen(const WindowLook& look, const Screen& screen);

// The same, but for the box a message of the studio may lie over, centred
// across the window a twentieth of its height above the bottom edge (what a
// key did is said there for two seconds): the screen pixels whose centres
// do not show their colour must all lie within such a box in the lower half.
bool ShowsScreenBesideMessage(const WindowLook& look, const Screen& screen);

// Anything but the bare desktop in the look: a frame has been drawn.
bool ShowsAFrame(const WindowLook& look);

}  // namespace retroview::bench
