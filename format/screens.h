#pragma once
// The five screens of the emulated adapters: their size, how many colours
// they show, the shape of their pixels on a 4:3 CRT, and the names the tools
// take for them.
#include <array>
#include <cstdint>
#include <numeric>
#include <string_view>

namespace retroview {

enum class Screen : uint8_t {
  hercules,
  cga,
  ega,
  vga,
  vga256,
  cga320,
  ega320,
  ega640x200,
  svga,
  vga_text,
  cga_text,
  cga_text40
};

struct PixelAspect {
  uint32_t x = 1, y = 1;  // pixels per unit across and down
  friend constexpr bool operator==(const PixelAspect&, const PixelAspect&) = default;
};

// Every screen fills the same 4:3 tube, so a pixel of a W x H screen is
// 4/W wide and 3/H tall: across and down in the ratio 3W : 4H, reduced.
constexpr PixelAspect ScreenPixelAspect(int width_px, int height_px) {
  const uint32_t x = 3u * static_cast<uint32_t>(width_px);
  const uint32_t y = 4u * static_cast<uint32_t>(height_px);
  const uint32_t divisor = std::gcd(x, y);
  return {x / divisor, y / divisor};
}

struct ScreenFacts {
  Screen screen;
  std::string_view name;     // what rgbconv --fit and the command line take
  std::string_view adapter;  // the card, as the window's title names it
  int width_px;
  int height_px;
  int num_colors;  // 2, 4, 16 or 256
  constexpr PixelAspect pixel_aspect() const { return ScreenPixelAspect(width_px, height_px); }
};

inline constexpr std::array<ScreenFacts, 12> kScreens = {{
    {Screen::hercules, "hercules", "Hercules", 720, 348, 2},
    {Screen::cga, "cga", "CGA", 640, 200, 2},
    {Screen::ega, "ega", "EGA", 640, 350, 16},
    {Screen::vga, "vga", "VGA", 640, 480, 16},
    {Screen::vga256, "vga256", "VGA", 320, 200, 256},
    {Screen::cga320, "cga320", "CGA", 320, 200, 4},
    {Screen::ega320, "ega320", "EGA", 320, 200, 16},
    {Screen::ega640x200, "ega640x200", "EGA", 640, 200, 16},
    {Screen::svga, "svga", "SVGA", 640, 480, 256},
    // The VGA's text modes: 80 cells of nine dots by 400 lines.
    {Screen::vga_text, "vgatext", "VGA", 720, 400, 16},
    // The CGA's, in its sixteen colours: 80 and 40 cells of eight dots.
    {Screen::cga_text, "cgatext", "CGA", 640, 200, 16},
    {Screen::cga_text40, "cgatext40", "CGA", 320, 200, 16},
}};

constexpr const ScreenFacts& FactsOf(Screen screen) { return kScreens[static_cast<size_t>(screen)]; }

// The picture fitted and laid on black depends on nothing of a screen but its
// size (the pixels' shape follows from it): screens of one size share one
// file, made once.
constexpr bool SameSize(const ScreenFacts& a, const ScreenFacts& b) {
  return a.width_px == b.width_px && a.height_px == b.height_px;
}

// Whole-number enlargement of a screen: every pixel a block of x by y.
struct BlockFactors {
  int x = 1, y = 1;
  friend constexpr bool operator==(const BlockFactors&, const BlockFactors&) = default;
};

// The factor pair that makes the screen's shape nearest to 4:3, of those with
// both factors up to 6 (ties to the fewer pixels a block): Hercules 2x3, CGA
// 2x5, EGA 3x4, VGA 1x1, VGA 320x200 5x6. Blocks of this shape keep every
// dither and stripe pattern even, where a scale to exactly 4:3 would make
// some rows or columns of them wider than others.
constexpr BlockFactors SquarestBlockFactors(int width_px, int height_px) {
  BlockFactors best;
  // Off 4:3 by |3Wx - 4Hy| / 4Hy; compared as fractions, in whole numbers.
  int64_t best_off = -1, best_base = 1;
  for (int y = 1; y <= 6; ++y)
    for (int x = 1; x <= 6; ++x) {
      const int64_t wide = int64_t{3} * width_px * x, tall = int64_t{4} * height_px * y;
      const int64_t off = wide > tall ? wide - tall : tall - wide;
      if (best_off < 0 || off * best_base < best_off * tall ||
          (off * best_base == best_off * tall && x * y < best.x * best.y)) {
        best = {x, y};
        best_off = off;
        best_base = tall;
      }
    }
  return best;
}

// How far a screen enlarged by `factors` is from 4:3, in thousandths of its
// width: positive when it is wider.
constexpr int BlockShapeErrorPermille(int width_px, int height_px, BlockFactors factors) {
  const int64_t wide = int64_t{3} * width_px * factors.x, tall = int64_t{4} * height_px * factors.y;
  const int64_t permille = (1000 * (wide - tall) * 2 + (wide > tall ? tall : -tall)) / (2 * tall);
  return static_cast<int>(permille);
}

// nullptr for a name that is no screen.
constexpr const ScreenFacts* FindScreen(std::string_view name) {
  for (const ScreenFacts& facts : kScreens)
    if (facts.name == name) return &facts;
  return nullptr;
}

}  // namespace retroview
