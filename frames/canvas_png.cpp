/*
 * Encodes a canvas as a PNG held in memory: a callback appends the writer's output to a vector
 * while the rows go in, top first, between start and finish.
 */
#include "frames/canvas_png.h"

#include "io/png_writer.h"

namespace retroview {

std::vector<uint8_t> CanvasPng(const Canvas& canvas) {
  std::vector<uint8_t> png;
  if (canvas.width <= 0 || canvas.height <= 0) return png;
  PngWriting writing([&png](const uint8_t* data, size_t size) {
    png.insert(png.end(), data, data + size);
    return true;
  });
  PngLayout layout;
  layout.width_px = static_cast<uint32_t>(canvas.width);
  layout.height_px = static_cast<uint32_t>(canvas.height);
  // A failure at any step returns a fresh empty vector, so a half-written PNG never reaches the
  // caller.
  if (!StartPng(writing, layout)) return {};
  std::vector<uint8_t> row(static_cast<size_t>(canvas.width) * 3);
  for (int y = 0; y < canvas.height; ++y) {
    CanvasRowBytes(canvas, y, row.data());
    if (!WritePngRow(writing, row.data())) return {};
  }
  if (!FinishPng(writing)) return {};
  return png;
}

}  // namespace retroview
