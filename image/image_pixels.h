#pragma once
// The row loop of every road and pass: every row of the open
// file read into the row buffer in turn, then every pixel of it handed on
// with its column, row and red, green, blue bytes.
#include <cstdint>

#include "image/rgb_file.h"

namespace retroview {

// `visit(x, y, rgb)` for each pixel, rgb pointing at its three bytes. A
// template, so that the per-pixel work is compiled into the loop.
template <typename Visit>
void ForEachImagePixel(Pc& pc, ImageInput& image, Visit&& visit) {
  const int rows = RowCount(image.ImageHeight);
  for (int y = 0; y < rows; ++y) {
    ReadImageRow(pc, image);
    const int width = PixelsPerRow(image.ImageWidth);
    const uint8_t* rgb = image.RowBuffer.data();
    for (int x = 0; x < width; ++x, rgb += 3) visit(x, y, rgb);
  }
}

}  // namespace retroview
