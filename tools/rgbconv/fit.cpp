#include "tools/rgbconv/fit.h"

#include <algorithm>
#include <array>

namespace rgbconv {
namespace {

constexpr std::array<DisplayMode, 5> kDisplayModes{{
    {"hercules", 720, 348},
    {"cga", 640, 200},
    {"ega", 640, 350},
    {"vga", 640, 480},
    {"vga256", 320, 200},
}};

// round(numerator / denominator) for positive numbers.
long long RoundedQuotient(long long numerator, long long denominator) {
  return (2 * numerator + denominator) / (2 * denominator);
}

}  // namespace

const DisplayMode* FindDisplayMode(std::string_view name) {
  for (const DisplayMode& mode : kDisplayModes) {
    if (name == mode.name) return &mode;
  }
  return nullptr;
}

const char* DisplayModeList() {
  return "hercules (720x348), cga (640x200), ega (640x350), vga (640x480), vga256 (320x200)";
}

// Every mode fills a 4:3 screen, so one of its pixels is (4 / W) wide and
// (3 / H) tall in screen units, and a picture of w x h mode pixels appears
// with the shape (4w / W) : (3h / H). Keeping the source's shape w0 : h0 means
// w / h = (w0 / h0) * (3W / 4H). A source at least as wide as 4:3
// (3 * w0 >= 4 * h0) takes the whole width, any other the whole height; all
// in integers, so that a 4:3 picture fills every screen exactly.
PictureSize FitToMode(int width_px, int height_px, const DisplayMode& mode) {
  const long long w0 = width_px;
  const long long h0 = height_px;
  PictureSize size{mode.width_px, mode.height_px};
  // A picture of no pixels has no shape to keep (and 0x0 would divide by
  // zero); the caller refuses to scale it.
  if (w0 == 0 || h0 == 0) return size;
  if (3 * w0 >= 4 * h0) {
    size.height_px = int(RoundedQuotient(4LL * mode.height_px * h0, 3 * w0));
  } else {
    size.width_px = int(RoundedQuotient(3LL * mode.width_px * w0, 4 * h0));
  }
  size.width_px = std::max(size.width_px, 1);
  size.height_px = std::max(size.height_px, 1);
  return size;
}

}  // namespace rgbconv
