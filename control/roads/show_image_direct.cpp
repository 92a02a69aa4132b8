#include "control/roads/show_image_direct.h"

#include "control/display_setup.h"
#include "image/image_pixels.h"
#include "render/direct/channel_stripes.h"
#include "render/direct/mono_dither.h"

namespace retroview {
namespace {

// Row first, as the direct road hands pixels on; every code without a
// renderer draws nothing.
inline void PlotPixel(Viewer& viewer, int16_t driver_code, int16_t y, int16_t x, int16_t red, int16_t green,
                      int16_t blue) {
  const auto put = [&viewer](int16_t px, int16_t py, uint16_t color) { PutPixel(viewer.graph, viewer.pc, px, py, color); };
  switch (driver_code) {
    case kHercMonoDriver:
    case kCgaDriver:
      PlotMonoPixel(put, x, y, red, green, blue);
      break;
    case kEgaDriver:
    case kVgaDriver:
      PlotStripePixel(put, x, y, red, green, blue);
      break;
    default:
      break;
  }
}

void Open(Viewer& viewer) { OpenImageFile(viewer.pc, viewer.image, OpenForm::reporting); }

void Draw(Viewer& viewer) {
  Pc& pc = viewer.pc;
  ImageInput& image = viewer.image;
  // The renderer follows the driver variable as the display set-up left it.
  const int16_t driver_code = OpenDisplay(viewer);
  ReadImageHeader(pc, image);
  ForEachImagePixel(pc, image, [&](int x, int y, const uint8_t* rgb) {
    PlotPixel(viewer, driver_code, static_cast<int16_t>(y), static_cast<int16_t>(x), rgb[0], rgb[1], rgb[2]);
  });
}

}  // namespace

const RoadSteps ShowImageDirect = {Open, nullptr, Draw};

}  // namespace retroview
