/*
 * Turns an indexed screenshot into the packed colours a monitor would show, and compares such a
 * picture with a captured window by sampling one window pixel per screen pixel. ShownColors builds
 * the expected side; ScreenMismatch finds each sampling point through the centre functions. No
 * state is kept between calls.
 */
#include "window/screen_in_window.h"

#include <sstream>

namespace retroview::testing {

uint32_t Packed(const Rgb& rgb) { return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]; }

int CentreColumn(const Rect& picture, int screen_width, int x) {
  // The centre lies at (2x + 1) / 2 screen pixels, so doubling both sides keeps the sum in
  // integers: x = 1 of 640 over 960 gives 3 * 960 / 1280 = 2. The 64-bit product keeps large sizes
  // from overflowing.
  return picture.x + static_cast<int>((2 * int64_t{x} + 1) * picture.width / (2 * int64_t{screen_width}));
}
int CentreRow(const Rect& picture, int screen_height, int y) {
  return picture.y + static_cast<int>((2 * int64_t{y} + 1) * picture.height / (2 * int64_t{screen_height}));
}

MonitorColor Untinted() {
  return [](uint32_t rgb) { return rgb; };
}
MonitorColor Phosphor(uint32_t tint) {
  // Only exact white is tinted; other colours pass through unchanged.
  return [tint](uint32_t rgb) { return rgb == kWhite ? tint : rgb; };
}

Capture ShownColors(const IndexedPng& shot, const MonitorColor& monitor, int rows_drawn) {
  Capture colors{shot.width, shot.height, {}};
  colors.rgb.reserve(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height));
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      colors.rgb.push_back(y < rows_drawn ? monitor(Packed(shot.color_at(x, y))) : kBlack);
  return colors;
}

bool Within(const Rect& rect, int x, int y) {
  // Right and bottom edges are excluded, so a default Rect contains no pixel and hides nothing.
  return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

std::string ScreenMismatch(const Capture& capture, const Rect& picture, const Capture& expected, const Rect& hidden) {
  if (picture.width <= 0 || picture.x + picture.width > capture.width || picture.y + picture.height > capture.height)
    return "no picture in the window";
  int wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const int wx = CentreColumn(picture, expected.width, x), wy = CentreRow(picture, expected.height, y);
      if (Within(hidden, wx, wy)) continue;
      const uint32_t shown = capture.at(wx, wy), wanted = expected.at(x, y);
      if (shown == wanted) continue;
      // Only the first difference is described, but counting goes on.
      if (wrong++ == 0)
        first << "screen pixel " << x << "," << y << " (window " << wx << "," << wy << ") shows " << std::hex << shown
              << ", expected " << wanted << std::dec;
    }
  }
  if (wrong == 0) return "";
  return std::to_string(wrong) + " screen pixels wrong; first: " + first.str();
}

}  // namespace retroview::testing
