#pragma once
// Where a screen's pixels lie in a captured window, and whether their centres
// show the colours they should: the seams between screen pixels may be mixed
// by the window's smoothing, the centres never.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "support/png_file.h"
#include "window/x_display.h"

namespace retroview::testing {

inline constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

uint32_t Packed(const Rgb& rgb);

// The window pixel that holds the centre of screen pixel (x, y) when the
// screen fills `picture`.
int CentreColumn(const Rect& picture, int screen_width, int x);
int CentreRow(const Rect& picture, int screen_height, int y);

// What a monochrome monitor's phosphor makes of the adapter's colour: the lit
// colour becomes the tint, black stays black.
using MonitorColor = std::function<uint32_t(uint32_t adapter_rgb)>;
MonitorColor Untinted();
MonitorColor Phosphor(uint32_t tint);

// The colours a screenshot's pixels are shown in, as a picture of the
// screen's size (held as a capture is); rows from `rows_drawn` on are black,
// not drawn yet.
Capture ShownColors(const IndexedPng& shot, const MonitorColor& monitor = Untinted(),
                    int rows_drawn = std::numeric_limits<int>::max());

// Where the centres of `expected`'s pixels, spread over `picture` in the
// capture, do not show their colours; empty when all do. Centres within
// `hidden` (a message over the picture, say) are not looked at.
std::string ScreenMismatch(const Capture& capture, const Rect& picture, const Capture& expected,
                           const Rect& hidden = {});

// Whether the pixel (x, y) lies within the rectangle.
bool Within(const Rect& rect, int x, int y);

}  // namespace retroview::testing
