#pragma once
// The row loop of every road and pass: every row of the open file read into
// the row buffer in turn, then handed on whole or pixel by pixel.
#include <cstdint>

#include "image/rgb_file.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {

// `visit(y, rgb, num_pixels)` for each row, rgb pointing at its first pixel's
// three bytes. A template, so that the per-row work is compiled into the loop.
template <typename Visit>
void ForEachImageRow(Pc& pc, ImageInput& image, Visit&& visit) {
  const int rows = RowCount(image.ImageHeight);
  for (int y = 0; y < rows; ++y) {
    ReadImageRow(pc, image);
    visit(y, image.row, PixelsPerRow(image.ImageWidth));
  }
}

// `visit(x, y, rgb)` for each pixel within `reach`, rgb pointing at its
// three bytes: every row is still read, so a short file fails at the same
// row, but pixels that could not reach the screen are not visited.
template <typename Visit>
void ForEachImagePixelWithin(Pc& pc, ImageInput& image, PixelReach reach, Visit&& visit) {
  ForEachImageRow(pc, image, [&](int y, const uint8_t* rgb, int num_pixels) {
    if (y >= reach.rows) return;
    const int columns = num_pixels < reach.columns ? num_pixels : reach.columns;
    for (int x = 0; x < columns; ++x, rgb += 3) visit(x, y, rgb);
  });
}

}  // namespace retroview
