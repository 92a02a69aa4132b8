#include "control/roads/show_image_256.h"

#include "control/display_setup.h"
#include "render/dither_matrix.h"
#include "control/bios_video.h"
#include "control/roads/palette_analysis.h"
#include "image/image_pixels.h"
#include "render/palette/nearest_color.h"
#include "render/palette/palette_dither.h"

namespace retroview {
namespace {

constexpr int16_t kCountDivisor = 8;  // cube indices 0..31
constexpr uint8_t kDacScale = 2;      // cube index 0..31 -> DAC value 0..62

}  // namespace

void ShowImage256(Viewer& viewer) {
  Pc& pc = viewer.pc;
  ImageInput& image = viewer.image;
  PaletteRoad road;
  AnalyseImage(viewer, road, kCountDivisor, kDacScale);

  // No message of its own: a file gone since the first pass is a run-time error.
  OpenImageFile(pc, image, OpenForm::strict);
  ReadImageHeader(pc, image);
  OpenDisplay(viewer);
  BiosSetDacBlock(pc, 0, kPopularEntries, road.palette.rgb.data());
  ForEachImagePixel(pc, image, [&](int x, int y, const uint8_t* rgb) {
    const int threshold = DitherThreshold(x, y);
    const int r = DitherTo32Levels(rgb[0], threshold);
    const int g = DitherTo32Levels(rgb[1], threshold);
    const int b = DitherTo32Levels(rgb[2], threshold);
    // The search runs the first time a dithered colour is met; every later
    // pixel of that colour takes the index its cache cell keeps.
    int32_t& cell = CubeCell(road.cube, r, g, b);
    if (cell < 0) [[unlikely]]
      NearestColor256(road.popular, road.cube, static_cast<int16_t>(r), static_cast<int16_t>(g),
                      static_cast<int16_t>(b));
    BiosPutPixel(pc, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint8_t>(cell));
  });
  CloseImageFile(pc, image);
}

}  // namespace retroview
