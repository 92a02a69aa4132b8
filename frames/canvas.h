#pragma once
// The studio's lettering: a 5x7 font of our own drawing for the printable
// ASCII characters, each in a cell 6 wide and 8 tall, and the canvas the
// studio composes its frames on.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace retroview {

// A frame of the studio's own making (the contact sheet, the original
// picture, the key help): 0xRRGGBB a pixel, row by row.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t& at(int x, int y) {
    return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  uint32_t at(int x, int y) const {
    return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

Canvas MakeCanvas(int width, int height, uint32_t fill = 0);

// Row `y` as red, green, blue bytes, three a pixel, into `rgb`.
void CanvasRowBytes(const Canvas& canvas, int y, uint8_t* rgb);

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kCellWidth = 6;
inline constexpr int kCellHeight = 8;

// Rows of a glyph top first, bit 4 the leftmost pixel; characters outside
// ' ' .. '~' show as '?'.
using GlyphRows = std::array<uint8_t, kGlyphHeight>;
const GlyphRows& GlyphOf(char c);

// The text's width on the canvas, each pixel of the font `scale` pixels.
constexpr int TextWidth(std::string_view text, int scale) { return static_cast<int>(text.size()) * kCellWidth * scale; }

// Writes the text with its cell's top-left corner at (x, y), clipped to the
// canvas; the background stays.
void DrawText(Canvas& canvas, int x, int y, std::string_view text, uint32_t color, int scale);

// A filled rectangle, clipped to the canvas.
void FillRect(Canvas& canvas, int x, int y, int width, int height, uint32_t color);

}  // namespace retroview
