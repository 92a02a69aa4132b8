#include "control/roads/show_image_direct.h"

#include "control/setup/display_setup.h"
#include "image/image_pixels.h"
#include "render/direct/channel_stripes.h"
#include "render/direct/mono_dither.h"
#include "render/palette/palette_mapping.h"

#include <algorithm>
#include <vector>

namespace retroview {
namespace {

// The direct road's renderers: each draws one pixel through `put`.
struct MonoRenderer {
  template <typename Put>
  static void Plot(Put& put, int16_t x, int16_t y, const uint8_t* rgb) {
    PlotMonoPixel(put, x, y, rgb[0], rgb[1], rgb[2]);
  }
};
// The dialogue's threshold leaves white unlit at the matrix's top step, one
// pixel in 64: beside the dialogue's own rules white is the lit colour, so
// that a picture in black and white is shown as it is.
struct WhiteKeepingMonoRenderer {
  template <typename Put>
  static void Plot(Put& put, int16_t x, int16_t y, const uint8_t* rgb) {
    if (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255)
      put(x, y, kLitColor);
    else
      PlotMonoPixel(put, x, y, rgb[0], rgb[1], rgb[2]);
  }
};
struct StripeRenderer {
  template <typename Put>
  static void Plot(Put& put, int16_t x, int16_t y, const uint8_t* rgb) {
    PlotStripePixel(put, x, y, rgb[0], rgb[1], rgb[2]);
  }
};

// Every pixel of the file, read row by row, drawn by the renderer; only
// pixels the library could show are handed to it.
template <typename Renderer>
void DrawEveryPixel(Viewer& viewer, PixelReach reach) {
  const auto put = [&viewer](int16_t x, int16_t y, uint16_t color) { PutPixel(viewer.graph, viewer.pc, x, y, color); };
  ForEachImagePixelWithin(viewer.pc, viewer.image, reach, [&](int x, int y, const uint8_t* rgb) {
    Renderer::Plot(put, static_cast<int16_t>(x), static_cast<int16_t>(y), rgb);
  });
}

// Black and white by error diffusion, or each pixel the nearer of the two:
// a row at a time, since the diffusion carries each pixel's error on to its
// neighbours. White is the lit colour the ordered dither draws with.
void DrawMonoRows(Viewer& viewer, PixelReach reach) {
  const uint32_t black_and_white[2] = {0x000000, 0xFFFFFF};
  const int columns = std::min(PixelsPerRow(viewer.image.ImageWidth), reach.columns);
  PaletteMapping mapping = MakePaletteMapping(MakeScreenColors(black_and_white, 2), viewer.look.dither, columns);
  std::vector<uint8_t> lit(static_cast<size_t>(std::max(columns, 0)));
  ForEachImageRow(viewer.pc, viewer.image, [&](int y, const uint8_t* rgb, int) {
    if (y >= reach.rows) return;
    MapRow(mapping, y, rgb, columns, lit.data());
    for (int x = 0; x < columns; ++x)
      if (lit[static_cast<size_t>(x)] != 0)
        PutPixel(viewer.graph, viewer.pc, static_cast<int16_t>(x), static_cast<int16_t>(y), kLitColor);
  });
}

// The pixel dispatch: the renderer follows the driver code, and every code
// without one draws nothing (the file is read all the same). Chosen once for
// the whole picture, not once a pixel.
void PlotPixels(Viewer& viewer, int16_t driver_code) {
  const PixelReach reach = PutPixelReach(viewer.graph, viewer.pc);
  switch (driver_code) {
    case kHercMonoDriver:
    case kCgaDriver:
      if (viewer.look.dither != Dither::ordered) return DrawMonoRows(viewer, reach);
      if (viewer.look != PictureLook{}) return DrawEveryPixel<WhiteKeepingMonoRenderer>(viewer, reach);
      return DrawEveryPixel<MonoRenderer>(viewer, reach);
    case kEgaDriver:
    case kVgaDriver:
      // The stripes are the dither: each column shows one channel.
      return DrawEveryPixel<StripeRenderer>(viewer, reach);
    default:
      return ForEachImageRow(viewer.pc, viewer.image, [](int, const uint8_t*, int) {});
  }
}

void Open(Viewer& viewer) { OpenImageFile(viewer.image, OpenForm::reporting); }

void Draw(Viewer& viewer) {
  Pc& pc = viewer.pc;
  ImageInput& image = viewer.image;
  // The renderer follows the driver variable as the display set-up left it.
  const int16_t driver_code = OpenDisplay(viewer);
  ReadImageHeader(pc, image);
  PlotPixels(viewer, driver_code);
}

}  // namespace

const RoadSteps ShowImageDirect = {Open, nullptr, Draw};

}  // namespace retroview
