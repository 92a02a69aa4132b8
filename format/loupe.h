#pragma once
// The loupe: the screen enlarged on a surface (the window, the terminal, the
// page) to study its pixels, a part of it in view, moved with the arrow keys
// or a drag. Every surface places it by these rules.
//
// At level 1, 2 or 4 (shown as 1:1, 2:1, 4:1) each screen pixel is a block of
// that many surface pixels across and, down, the whole number nearest to what
// the screen's 4:3 shape asks of such a width (at least one): a pixel of a
// `W` x `H` screen on a 4:3 tube is 3W / 4H times as high as it is wide. So
// Hercules 720x348 is shown in blocks of 1x2, 2x3, 4x6; CGA 640x200 in 1x2,
// 2x5, 4x10; EGA 640x350 in 1x1, 2x3, 4x5; VGA 640x480 in 1x1, 2x2, 4x4;
// 320x200 in 1x1, 2x2, 4x5. Whole blocks keep every pixel as large as every
// other, so a dither's pattern shows as it is; a block as near 4:3 as whole
// numbers allow keeps the picture's shape nearly as the tube showed it.
//
// The loupe keeps a point of the screen at the surface's centre. Where the
// enlarged screen is larger than the surface that way, the point is held so
// that the screen covers the surface (no black beyond its edges); where it is
// smaller, the screen is centred that way.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "format/placement.h"

namespace retroview {

// The levels in the order the loupe's key steps through them, after off (0).
inline constexpr int kLoupeLevels[] = {1, 2, 4};

// The level after `level`: off, 1, 2, 4, off.
constexpr int NextLoupeLevel(int level) {
  for (size_t i = 0; i + 1 < std::size(kLoupeLevels); ++i)
    if (kLoupeLevels[i] == level) return kLoupeLevels[i + 1];
  return level == 0 ? kLoupeLevels[0] : 0;
}

// The block a screen pixel is at `level`: `level` across, down the nearest
// whole number to level * 3W / 4H (halves up), at least one.
constexpr BlockFactors LoupeBlock(int screen_width, int screen_height, int level) {
  if (screen_width <= 0 || screen_height <= 0 || level <= 0) return {0, 0};
  const int64_t wide = int64_t{3} * screen_width * level, tall = int64_t{4} * screen_height;
  const int64_t down = (2 * wide + tall) / (2 * tall);
  return {level, static_cast<int>(std::max<int64_t>(down, 1))};
}

// A point of the screen in fractions of its width and height from its
// top-left corner: (0.5, 0.5) is its centre.
struct ScreenPoint {
  double x = 0.5, y = 0.5;
  friend constexpr bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct LoupePlacement {
  BlockFactors block{0, 0};
  // The whole enlarged screen on the surface: its top-left corner (at or
  // before the surface's where it is larger than the surface) and its size.
  PixelRect rect{};
  ScreenPoint centre{};  // the screen's point at the surface's centre, held as above
  friend constexpr bool operator==(const LoupePlacement&, const LoupePlacement&) = default;
};

namespace loupe_detail {

// One axis: where the enlarged screen of `size` starts on `area` with
// `centre` at the area's middle, held to cover it; and the centre then.
struct Along {
  int start;
  double centre;
};
inline Along PlaceAlong(int size, int area, double centre) {
  // Centred: its middle is the one kept, however the halves round.
  if (size <= area) return {(area - size) / 2, 0.5};
  const double wanted = std::floor(area / 2.0 - centre * size + 0.5);
  const int start = static_cast<int>(std::clamp<double>(wanted, area - size, 0));
  return {start, (area / 2.0 - start) / size};
}

}  // namespace loupe_detail

// The loupe at `level` on an `area_width` x `area_height` surface with the
// screen's point `centre` at the surface's centre, held so that the screen
// covers the surface where it can. Empty (level 0, or no area) where there is
// nothing to place.
inline LoupePlacement PlaceLoupe(int screen_width, int screen_height, int area_width, int area_height, int level,
                                 ScreenPoint centre) {
  const BlockFactors block = LoupeBlock(screen_width, screen_height, level);
  if (block.x <= 0 || area_width <= 0 || area_height <= 0) return {};
  const int width = screen_width * block.x, height = screen_height * block.y;
  const loupe_detail::Along x = loupe_detail::PlaceAlong(width, area_width, centre.x);
  const loupe_detail::Along y = loupe_detail::PlaceAlong(height, area_height, centre.y);
  return {block, {x.start, y.start, width, height}, {x.centre, y.centre}};
}

// The loupe's centre after the screen is moved by `dx`, `dy` surface pixels
// under it, as a drag moves it: a drag to the right brings more of the
// screen's left into view.
inline ScreenPoint DragLoupe(const LoupePlacement& placed, int dx, int dy) {
  if (placed.rect.width <= 0 || placed.rect.height <= 0) return placed.centre;
  return {placed.centre.x - static_cast<double>(dx) / placed.rect.width,
          placed.centre.y - static_cast<double>(dy) / placed.rect.height};
}

// The centre for the loupe at `level` that keeps the screen pixel under the
// surface pixel (`x`, `y`) under it, at the same place within its block:
// `shown` is where the whole screen lies on the surface now (the loupe's
// rect, or the whole picture's 4:3 rect). A pixel off the screen zooms about
// the nearest pixel of its edge.
inline ScreenPoint LoupeCentreAbout(const PixelRect& shown, int x, int y, int screen_width, int screen_height,
                                    int area_width, int area_height, int level) {
  const BlockFactors block = LoupeBlock(screen_width, screen_height, level);
  if (shown.width <= 0 || shown.height <= 0 || block.x <= 0) return {};
  // Where the screen starts that way once the pixel under `at` is in its
  // block at the same fraction of it; the centre that gives that start.
  const auto about = [](int at, int start, int extent, int pixels, int block_px, int area) {
    const double under = std::clamp((at + 0.5 - start) / extent, 0.0, 1.0) * pixels;
    const double pixel = std::min(std::floor(under), pixels - 1.0);
    const double within = std::min(std::floor((under - pixel) * block_px), block_px - 1.0);
    const double new_start = at - pixel * block_px - within;
    return (area / 2.0 - new_start) / (double{1} * pixels * block_px);
  };
  return {about(x, shown.x, shown.width, screen_width, block.x, area_width),
          about(y, shown.y, shown.height, screen_height, block.y, area_height)};
}

struct LoupeZoom {
  int level = 0;
  ScreenPoint centre{};
};

// The loupe's key: the next level from `level`, about the surface pixel
// (`x`, `y`) where the pointer is (x < 0 where none is known: about the
// loupe's `centre`, or the screen's middle from off), held as PlaceLoupe
// holds it; `shown` is where the whole screen lies on the surface now.
inline LoupeZoom ZoomLoupe(int level, ScreenPoint centre, const PixelRect& shown, int x, int y, int screen_width,
                           int screen_height, int area_width, int area_height) {
  const int next = NextLoupeLevel(level);
  if (next == 0) return {0, centre};
  const ScreenPoint about =
      x >= 0 && y >= 0 ? LoupeCentreAbout(shown, x, y, screen_width, screen_height, area_width, area_height, next)
                       : (level == 0 ? ScreenPoint{} : centre);
  return {next, PlaceLoupe(screen_width, screen_height, area_width, area_height, next, about).centre};
}

}  // namespace retroview
