#pragma once
// The row loop of every road and pass: every row of the open file read into
// the row buffer in turn, then handed on whole or pixel by pixel.
#include <cstdint>

#include "image/rgb_file.h"

namespace retroview {

// `visit(y, rgb, num_pixels)` for each row, rgb pointing at its first pixel's
// three bytes. A template, so that the per-row work is compiled into the loop.
template <typename Visit>
void ForEachImageRow(Pc& pc, ImageInput& image, Visit&& visit) {
  const int rows = RowCount(image.ImageHeight);
  for (int y = 0; y < rows; ++y) {
    ReadImageRow(pc, image);
    visit(y, image.RowBuffer.data(), PixelsPerRow(image.ImageWidth));
  }
}

// `visit(x, y, rgb)` for each pixel, rgb pointing at its three bytes.
template <typename Visit>
void ForEachImagePixel(Pc& pc, ImageInput& image, Visit&& visit) {
  ForEachImageRow(pc, image, [&](int y, const uint8_t* rgb, int num_pixels) {
    for (int x = 0; x < num_pixels; ++x, rgb += 3) visit(x, y, rgb);
  });
}

}  // namespace retroview
