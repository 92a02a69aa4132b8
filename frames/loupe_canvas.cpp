/*
 * Enlarges a screen by whole blocks onto a canvas, visiting just the visible part of the placed
 * rectangle and dividing each position back to its source pixel.
 */
#include "frames/loupe_canvas.h"

#include <algorithm>

namespace retroview {

Canvas LoupeCanvas(const Canvas& screen, const LoupePlacement& placed, int width, int height) {
  Canvas canvas = MakeCanvas(std::max(width, 0), std::max(height, 0));
  const PixelRect& rect = placed.rect;
  const BlockFactors block = placed.block;
  // The rectangle must be exactly the screen times the block, or the divisions below could index
  // outside the screen.
  if (block.x <= 0 || block.y <= 0 || screen.width * block.x != rect.width || screen.height * block.y != rect.height)
    return canvas;
  // The part of the enlarged screen on the canvas.
  const int left = std::max(rect.x, 0), right = std::min(rect.x + rect.width, canvas.width);
  const int top = std::max(rect.y, 0), bottom = std::min(rect.y + rect.height, canvas.height);
  for (int y = top; y < bottom; ++y) {
    // With rect.y at -10 and blocks 5 tall, canvas row 0 shows screen row 2.
    const int screen_y = (y - rect.y) / block.y;
    for (int x = left; x < right; ++x) canvas.at(x, y) = screen.at((x - rect.x) / block.x, screen_y);
  }
  return canvas;
}

}  // namespace retroview
