/*
 * Draws the picture while reading it, one row in memory at a time. The header must be read before
 * the loop, which takes its row count and width from it.
 */
#include "control/show_image_direct.h"

#include "control/display_setup.h"
#include "render/direct/plot_pixel.h"

namespace retroview {

void ShowImageDirect(Viewer& viewer) {
  Pc& pc = viewer.pc;
  ImageInput& image = viewer.image;
  OpenImageFile(pc, image, OpenForm::reporting);
  OpenDisplay(viewer);
  ReadImageHeader(pc, image);
  const int rows = RowCount(image.ImageHeight);
  for (int y = 0; y < rows; ++y) {
    ReadImageRow(pc, image);
    const int width = PixelsPerRow(image.ImageWidth);
    const uint8_t* pixel = image.RowBuffer.data();
    // Three bytes a pixel: x = 2 reads bytes 6 to 8.
    for (int x = 0; x < width; ++x, pixel += 3)
      PlotPixel(viewer.graph, pc, viewer.DriverCode, static_cast<int16_t>(y), static_cast<int16_t>(x), pixel[0],
                pixel[1], pixel[2]);
  }
}

}  // namespace retroview
