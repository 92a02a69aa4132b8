/*
 * Decides whether the pixels captured from a window are those of an expected screen. The screen is
 * read from an RGB file, then laid over the largest centred 4:3 area of the window, and each
 * screen pixel is compared at the one window pixel that holds its centre. Both comparisons use the
 * same mapping and skip rows outside the captured band, so a single row can be tested before the
 * whole window.
 */
#include "window/screen_match.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace retroview::bench {
namespace {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The largest 4:3 rectangle centred in the window, sides rounded to the
// nearest pixel.
Rect FourByThree(int width, int height) {
  Rect r{0, 0, width, height};
  // Cross-multiplied in 64 bits to avoid fractions and overflow: 640x400 gives 1920 > 1600, so the
  // width becomes 3203 / 6 = 533 and x becomes 53.
  if (int64_t{width} * 3 > int64_t{height} * 4)
    r.width = static_cast<int>((int64_t{height} * 8 + 3) / 6);
  else
    r.height = static_cast<int>((int64_t{width} * 6 + 4) / 8);
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

// The window pixel holding the centre of screen pixel `i` of `count` when
// the screen spans `length` window pixels from `start`.
int Centre(int start, int length, int count, int i) {
  // The centre is (i + 1/2) * length / count, doubled to stay in integers. With start 53, length
  // 533 and count 320, pixel 0 falls at 53 and pixel 319 at 585, the area's last column.
  return start + static_cast<int>((2 * int64_t{i} + 1) * length / (2 * int64_t{count}));
}

}  // namespace

Screen ReadRgbScreen(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // A file that cannot be opened yields no bytes and ends here too.
  if (bytes.size() < 4) throw std::runtime_error("cannot read " + path);
  Screen screen;
  // Sizes are little-endian and signed, so 32768 and above turn negative and are refused below
  // before the pixel count is used.
  screen.width = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
  screen.height = static_cast<int16_t>(bytes[2] | bytes[3] << 8);
  const size_t pixels = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
  if (screen.width <= 0 || screen.height <= 0 || bytes.size() != 4 + 3 * pixels)
    throw std::runtime_error(path + " is not a whole RGB screen");
  for (size_t i = 0; i < pixels; ++i)
    screen.rgb.push_back(uint32_t{bytes[4 + 3 * i]} << 16 | uint32_t{bytes[5 + 3 * i]} << 8 | bytes[6 + 3 * i]);
  return screen;
}

int WindowRowOf(const WindowLook& look, const Screen& screen, int y) {
  const Rect picture = FourByThree(look.width, look.height);
  // Needs only the window's size, so a look taken with no rows will do.
  return Centre(picture.y, picture.height, screen.height, y);
}

bool ShowsScreen(const WindowLook& look, const Screen& screen) {
  if (look.width <= 0 || look.rows <= 0) return false;
  const Rect picture = FourByThree(look.width, look.height);
  for (int y = 0; y < screen.height; ++y) {
    const int wy = Centre(picture.y, picture.height, screen.height, y);
    if (wy < look.top || wy >= look.top + look.rows) continue;
    for (int x = 0; x < screen.width; ++x) {
      const int wx = Centre(picture.x, picture.width, screen.width, x);
      if (look.at(wx, wy) != screen.rgb[static_cast<size_t>(y) * static_cast<size_t>(screen.width) + x]) return false;
    }
  }
  return true;
}

bool ShowsScreenBesideMessage(const WindowLook& look, const Screen& screen) {
  if (look.width <= 0 || look.rows <= 0) return false;
  const Rect picture = FourByThree(look.width, look.height);
  // Bounds of the mismatches start inside out; right stays -1 when every compared pixel matches.
  int left = look.width, right = -1, top = look.height, bottom = -1;
  for (int y = 0; y < screen.height; ++y) {
    const int wy = Centre(picture.y, picture.height, screen.height, y);
    if (wy < look.top || wy >= look.top + look.rows) continue;
    for (int x = 0; x < screen.width; ++x) {
      const int wx = Centre(picture.x, picture.width, screen.width, x);
      if (look.at(wx, wy) == screen.rgb[static_cast<size_t>(y) * static_cast<size_t>(screen.width) + x]) continue;
      left = std::min(left, wx);
      right = std::max(right, wx);
      top = std::min(top, wy);
      bottom = std::max(bottom, wy);
    }
  }
  if (right < 0) return true;
  // The box's edges are seen at the screen pixels' centres, up to a pixel's
  // step inside the box itself.
  const int step_x = picture.width / screen.width + 1, step_y = picture.height / screen.height + 1;
  const int box_bottom = look.height - look.height / 20;
  // A centred box has left + right near the window's width: 200 and 439 in 640 differ by 1. Each
  // edge may be off by a step, hence two steps of tolerance.
  return top >= look.height / 2 && bottom < box_bottom + step_y && std::abs(left + right - look.width) <= 2 * step_x;
}

bool ShowsAFrame(const WindowLook& look) {
  for (const uint32_t rgb : look.rgb) {
    if (rgb != kDesktopRgb) return true;
  }
  return false;
}

}  // namespace retroview::bench
