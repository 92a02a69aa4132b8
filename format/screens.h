#pragma once
// The five screens of the emulated adapters: their size, how many colours
// they show, the shape of their pixels on a 4:3 CRT, and the names the tools
// take for them.
#include <array>
#include <cstdint>
#include <numeric>
#include <string_view>

namespace retroview {

enum class Screen : uint8_t { hercules, cga, ega, vga, vga256 };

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
  int num_colors;  // 2, 16 or 256
  constexpr PixelAspect pixel_aspect() const { return ScreenPixelAspect(width_px, height_px); }
};

inline constexpr std::array<ScreenFacts, 5> kScreens = {{
    {Screen::hercules, "hercules", "Hercules", 720, 348, 2},
    {Screen::cga, "cga", "CGA", 640, 200, 2},
    {Screen::ega, "ega", "EGA", 640, 350, 16},
    {Screen::vga, "vga", "VGA", 640, 480, 16},
    {Screen::vga256, "vga256", "VGA", 320, 200, 256},
}};

constexpr const ScreenFacts& FactsOf(Screen screen) { return kScreens[static_cast<size_t>(screen)]; }

// nullptr for a name that is no screen.
constexpr const ScreenFacts* FindScreen(std::string_view name) {
  for (const ScreenFacts& facts : kScreens)
    if (facts.name == name) return &facts;
  return nullptr;
}

}  // namespace retroview
