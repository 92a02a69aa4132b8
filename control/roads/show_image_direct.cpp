#include "control/roads/show_image_direct.h"

#include "control/display_setup.h"
#include "image/image_pixels.h"
#include "render/direct/plot_pixel.h"

namespace retroview {

void ShowImageDirect(Viewer& viewer) {
  Pc& pc = viewer.pc;
  ImageInput& image = viewer.image;
  OpenImageFile(pc, image, OpenForm::reporting);
  OpenDisplay(viewer);
  ReadImageHeader(pc, image);
  ForEachImagePixel(pc, image, [&](int x, int y, const uint8_t* rgb) {
    PlotPixel(viewer.graph, pc, viewer.DriverCode, static_cast<int16_t>(y), static_cast<int16_t>(x), rgb[0], rgb[1],
              rgb[2]);
  });
}

}  // namespace retroview
