#pragma once
// Where the window's pointer lies on the picture, and the window's first
// size. The rules that place a screen on a surface, the window's among
// them, are in format/placement.h.
#include <algorithm>
#include <cstdint>

#include "format/placement.h"

namespace retroview {

// Where a window pixel lies in the picture shown in `picture`, in
// ten-thousandths of its width and height from its top-left corner, rounded
// down: 0..9999 on it, below 0 or from 10000 on the black around it.
struct PicturePlace {
  int x = -1, y = -1;
};

constexpr PicturePlace PlaceInPicture(const PixelRect& picture, int x, int y) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  const auto along = [](int at, int start, int extent) {
    const int64_t scaled = (int64_t{at} - start) * 10000;
    return static_cast<int>(scaled >= 0 ? scaled / extent : -((-scaled + extent - 1) / extent));
  };
  return {along(x, picture.x, picture.width), along(y, picture.y, picture.height)};
}

struct WindowSize {
  int width = 0, height = 0;
};

inline constexpr WindowSize kPreferredWindowSize{960, 720};

// The window's first size on a desktop whose usable area is given (0 if
// unknown): the preferred size when it fits in nine tenths of the area (room
// for the frame and panels), else the largest 4:3 size that does. For a
// screen of `screen_width` x `screen_height` (0: none known yet) it is made
// large enough for the smallest whole-number blocks within 3 % of 4:3 where
// they fit in that room and the size alone would not hold them.
constexpr WindowSize DefaultWindowSize(int usable_width, int usable_height, int screen_width = 0,
                                       int screen_height = 0) {
  if (usable_width <= 0 || usable_height <= 0) return kPreferredWindowSize;
  const int room_width = usable_width * 9 / 10, room_height = usable_height * 9 / 10;
  WindowSize size = kPreferredWindowSize;
  if (kPreferredWindowSize.width > room_width || kPreferredWindowSize.height > room_height) {
    const PixelRect fit = FitFourByThree(room_width, room_height);
    size = {std::max(fit.width, 1), std::max(fit.height, 1)};
  }
  if (screen_width <= 0 || screen_height <= 0) return size;
  if (PlanIntegerScale(screen_width, screen_height, size.width, size.height).whole_columns) return size;
  // The smallest blocks within 3 %: the fewest pixels a block.
  for (int pixels = 1; pixels <= 64; ++pixels)
    for (int y = 1; y <= pixels; ++y) {
      if (pixels % y != 0) continue;
      const BlockFactors block{pixels / y, y};
      if (!NearFourByThree(screen_width, screen_height, block)) continue;
      const int width = screen_width * block.x, height = screen_height * block.y;
      if (width > room_width || height > room_height) continue;
      return {std::max(size.width, width), std::max(size.height, height)};
    }
  return size;
}

}  // namespace retroview
