#pragma once
// Where a screen goes on a surface (the window, the terminal, the page), and
// how it is enlarged; every surface places its screen by these rules.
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
// "Integer" scaling keeps the shape within 3 % of 4:3 and makes every screen
// pixel a block of the same whole number of window pixels across and down
// where such a pair of numbers fits, so no pattern beats at all. Where none
// fits (Hercules, CGA and EGA need pictures larger than most screens for
// one), every screen row still covers the same whole number of window rows,
// so scan lines stay even, and the width is the exact 4:3, scaled as
// sharply as the sharp scaling does.
// Where not even one surface row a screen row fits, the whole screen is
// shrunk to the largest 4:3 that fits (area-averaged where the surface
// makes its own pixels).
//
// The files and the picture streams of `--scale` use fixed blocks instead
// (SquarestBlockFactors in format/screens.h): the same at every size.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "format/screens.h"

namespace retroview {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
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

// A screen shown with whole-number scaling, in `rect` (centred, the rest
// black): every screen row on `block.y` window rows; every screen column on
// `block.x` window columns where `whole_columns`, else the columns scaled
// sharply to the rect's width (which is then the exact 4:3 of its height).
struct IntegerScale {
  BlockFactors block{};
  PixelRect rect{};
  bool whole_columns = true;
};

// How far from 4:3 a shape may be and still count as 4:3: 3 %.
inline constexpr int kFourByThreePercent = 3;

// Whether a `width` x `height` screen in blocks of `block` is within 3 % of
// 4:3: off by |3Wx - 4Hy| / 4Hy, compared in whole numbers.
constexpr bool NearFourByThree(int width, int height, BlockFactors block) {
  const int64_t wide = int64_t{3} * width * block.x, tall = int64_t{4} * height * block.y;
  return 100 * (wide > tall ? wide - tall : tall - wide) <= kFourByThreePercent * tall;
}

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

// The largest blocks within 3 % of 4:3 that fit in `fit_x` x `fit_y` blocks
// of one pixel (ties to the nearer 4:3); {0, 0} where none do.
constexpr BlockFactors LargestFourByThreeBlocks(int width, int height, int fit_x, int fit_y) {
  BlockFactors best{0, 0};
  for (int y = 1; y <= fit_y; ++y)
    for (int x = 1; x <= fit_x; ++x) {
      const BlockFactors candidate{x, y};
      if (!NearFourByThree(width, height, candidate)) continue;
      const int64_t area = int64_t{x} * y, best_area = int64_t{best.x} * best.y;
      if (area > best_area || (area == best_area && best_area > 0 && NearerFourByThree(width, height, candidate, best)))
        best = candidate;
    }
  return best;
}

// The width of exactly 4:3 for a picture `height` tall, rounded.
constexpr int FourByThreeWidth(int height) { return static_cast<int>((int64_t{height} * 8 + 3) / 6); }

// Whole-number scaling of a `screen_width` x `screen_height` screen in an
// area of `area_width` x `area_height`, keeping the shape within 3 % of 4:3:
// the largest whole-number blocks within 3 % that fit; where none do, the
// most whole window rows a screen row that fit, with the width the exact
// 4:3 of that height. An empty rect where not even one row a row fits.
constexpr IntegerScale PlanIntegerScale(int screen_width, int screen_height, int area_width, int area_height) {
  if (screen_width <= 0 || screen_height <= 0 || area_width <= 0 || area_height < screen_height) return {};
  const int fit_x = area_width / screen_width, fit_y = area_height / screen_height;
  const BlockFactors block = LargestFourByThreeBlocks(screen_width, screen_height, fit_x, fit_y);
  if (block.x > 0) {
    const int width = screen_width * block.x, height = screen_height * block.y;
    return {block, {(area_width - width) / 2, (area_height - height) / 2, width, height}, true};
  }
  for (int rows = fit_y; rows >= 1; --rows) {
    const int height = screen_height * rows, width = FourByThreeWidth(height);
    if (width > area_width) continue;
    return {{0, rows}, {(area_width - width) / 2, (area_height - height) / 2, width, height}, false};
  }
  return {};
}

// How the integer rule places a screen on a surface, from the best to the
// last resort.
enum class PlacementKind {
  blocks,      // every screen pixel a block of `block` surface pixels
  whole_rows,  // every screen row on `block.y` surface rows, the columns brought to the exact 4:3 width
  shrunk,      // not even one surface row a screen row fits: the whole screen shrunk to the largest 4:3
};

struct Placement {
  PlacementKind kind = PlacementKind::shrunk;
  BlockFactors block{0, 0};  // blocks: both factors; whole rows: y alone; shrunk: none
  PixelRect rect{};          // centred in the area; empty only where the area is
  friend constexpr bool operator==(const Placement&, const Placement&) = default;
};

// The integer rule whole, for a `screen_width` x `screen_height` screen on
// an `area_width` x `area_height` surface: always the whole screen, within
// 3 % of 4:3.
constexpr Placement PlaceByIntegerRule(int screen_width, int screen_height, int area_width, int area_height) {
  const IntegerScale plan = PlanIntegerScale(screen_width, screen_height, area_width, area_height);
  if (plan.rect.width > 0)
    return {plan.whole_columns ? PlacementKind::blocks : PlacementKind::whole_rows, plan.block, plan.rect};
  if (screen_width <= 0 || screen_height <= 0) return {};
  return {PlacementKind::shrunk, {0, 0}, FitFourByThree(area_width, area_height)};
}

}  // namespace retroview
