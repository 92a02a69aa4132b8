#pragma once
// Where the adapter's screen goes in the window, and how it is enlarged.
//
// A CRT showed every mode on the same 4:3 tube, so the picture is always the
// largest 4:3 rectangle the window holds, centred, the rest black.
//
// "Sharp" scaling keeps the pixels crisp: the screen is first enlarged by a
// whole factor per axis with nearest neighbour, then that is scaled linearly
// to the rectangle. The linear step only mixes colours where two screen
// pixels meet, in a seam one texel of the enlarged screen wide. The factor is
// chosen so that the seams are narrow enough for every screen pixel to keep
// its own colour in at least the window pixel nearest its centre: a one-pixel
// dither pattern stays a pattern at any window size.
//
// "Integer" scaling gives up the exact 4:3 for blocks of one size: every
// screen pixel covers the same whole number of window pixels across and
// down, so no pattern beats at all.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "format/screens.h"

namespace retroview {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The largest 4:3 rectangle centred in an area of the given size, sides
// rounded to the nearest pixel.
constexpr PixelRect FitFourByThree(int area_width, int area_height) {
  if (area_width <= 0 || area_height <= 0) return {};
  int width = area_width, height = area_height;
  if (int64_t{area_width} * 3 > int64_t{area_height} * 4)
    width = static_cast<int>((int64_t{area_height} * 8 + 3) / 6);  // round(height * 4 / 3)
  else
    height = static_cast<int>((int64_t{area_width} * 6 + 4) / 8);  // round(width * 3 / 4)
  return {(area_width - width) / 2, (area_height - height) / 2, width, height};
}

// How the screen is brought to the picture rectangle.
struct SharpScale {
  int factor_x = 1, factor_y = 1;  // whole-factor nearest-neighbour enlargement
  bool smooth = true;              // then linear to the rectangle; false: nearest neighbour all the way
};

// The enlarged screen is a texture; beyond this many texels (64 MB) it costs
// more memory than crisp seams are worth.
inline constexpr int64_t kMaxPrescaledTexels = int64_t{16} << 20;

// The whole factor for one axis: `source_px` screen pixels shown on
// `target_px` window pixels.
constexpr int PrescaleFactor(int source_px, int target_px) {
  if (source_px <= 0 || target_px <= source_px) return 1;        // shrinking: the linear step alone
  if (target_px % source_px == 0) return target_px / source_px;  // exact: every pixel whole
  // A screen pixel spans s = target/source window pixels, of which a seam of
  // s/k is mixed with its neighbours. The window pixel nearest its centre is
  // clean when the clean part, s - s/k, is wider than one window pixel, that
  // is when k > target / (target - source).
  const int clean_seams = target_px / (target_px - source_px) + 1;
  const int covering = (target_px + source_px - 1) / source_px;  // never shrink in the linear step
  return std::max(clean_seams, covering);
}

// Plans the scaling of a `screen_width` x `screen_height` screen into a
// `rect_width` x `rect_height` rectangle; `max_texture_px` is the longest side
// a texture may have. When the enlarged screen would not fit, the picture is
// scaled by nearest neighbour alone, which keeps every pixel crisp (some a
// window pixel wider than others) instead of blurring.
constexpr SharpScale PlanSharpScale(int screen_width, int screen_height, int rect_width, int rect_height,
                                    int max_texture_px) {
  SharpScale plan;
  plan.factor_x = PrescaleFactor(screen_width, rect_width);
  plan.factor_y = PrescaleFactor(screen_height, rect_height);
  const int64_t width = int64_t{plan.factor_x} * screen_width;
  const int64_t height = int64_t{plan.factor_y} * screen_height;
  if (width > max_texture_px || height > max_texture_px || width * height > kMaxPrescaledTexels) return {1, 1, false};
  return plan;
}

// A screen shown with every pixel a block of `block.x` by `block.y` window
// pixels, in `rect` (centred, the rest black).
struct IntegerScale {
  BlockFactors block{};
  PixelRect rect{};
};

// Whether a block of `a` is nearer 4:3 than one of `b` for a `width` x
// `height` screen; off 4:3 by |3Wx - 4Hy| / 4Hy, as SquarestBlockFactors
// measures it, compared as fractions in whole numbers.
constexpr bool NearerFourByThree(int width, int height, BlockFactors a, BlockFactors b) {
  const auto off = [&](BlockFactors f) {
    const int64_t wide = int64_t{3} * width * f.x, tall = int64_t{4} * height * f.y;
    return std::pair<int64_t, int64_t>{wide > tall ? wide - tall : tall - wide, tall};
  };
  const auto [off_a, base_a] = off(a);
  const auto [off_b, base_b] = off(b);
  return off_a * base_b < off_b * base_a;
}

// Integer scaling of a `screen_width` x `screen_height` screen in an area
// of `area_width` x `area_height`: the screen's block factors (the pair
// nearest 4:3, format/screens.h) times the largest whole number that fits.
// Where even those blocks do not fit, the largest blocks that fit with the
// shape nearest 4:3. An empty rect when not even one window pixel a screen
// pixel fits.
constexpr IntegerScale PlanIntegerScale(int screen_width, int screen_height, int area_width, int area_height) {
  if (screen_width <= 0 || screen_height <= 0 || area_width < screen_width || area_height < screen_height) return {};
  const int fit_x = area_width / screen_width, fit_y = area_height / screen_height;  // the widest blocks that fit
  const BlockFactors base = SquarestBlockFactors(screen_width, screen_height);
  const int times = std::min(fit_x / base.x, fit_y / base.y);
  BlockFactors block{base.x * times, base.y * times};
  if (times == 0) {
    block = {1, 1};
    for (int y = 1; y <= fit_y; ++y)
      for (int x = 1; x <= fit_x; ++x) {
        const BlockFactors candidate{x, y};
        if (NearerFourByThree(screen_width, screen_height, candidate, block) ||
            (!NearerFourByThree(screen_width, screen_height, block, candidate) && x * y > block.x * block.y))
          block = candidate;
      }
  }
  const int width = screen_width * block.x, height = screen_height * block.y;
  return {block, {(area_width - width) / 2, (area_height - height) / 2, width, height}};
}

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
// for the frame and panels), else the largest 4:3 size that does.
constexpr WindowSize DefaultWindowSize(int usable_width, int usable_height) {
  if (usable_width <= 0 || usable_height <= 0) return kPreferredWindowSize;
  const int room_width = usable_width * 9 / 10, room_height = usable_height * 9 / 10;
  if (kPreferredWindowSize.width <= room_width && kPreferredWindowSize.height <= room_height)
    return kPreferredWindowSize;
  const PixelRect fit = FitFourByThree(room_width, room_height);
  return {std::max(fit.width, 1), std::max(fit.height, 1)};
}

}  // namespace retroview
