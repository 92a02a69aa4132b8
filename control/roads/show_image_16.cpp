#include "control/roads/show_image_16.h"

#include "control/display_setup.h"
#include "render/dither_matrix.h"
#include "render/palette/ega_color_value.h"
#include "control/roads/palette_analysis.h"
#include "image/image_pixels.h"
#include "render/palette/nearest_color.h"
#include "render/palette/palette_dither.h"

namespace retroview {
namespace {

// The counting grid has its boundaries at 64, 128 and 192, while the drawing
// pass divides by 85: the palette is taken on one grid and matched on
// another.
constexpr int16_t kCountDivisor = 64;
constexpr uint8_t kLevelScale = 1;  // the palette table keeps the levels 0..3
constexpr uint16_t kScreenColours = 16;

}  // namespace

void ShowImage16(Viewer& viewer) {
  Pc& pc = viewer.pc;
  ImageInput& image = viewer.image;
  PaletteRoad road;
  AnalyseImage(viewer, road, kCountDivisor, kLevelScale);

  // No message of its own: a file gone since the first pass is a run-time error.
  OpenImageFile(pc, image, OpenForm::strict);
  ReadImageHeader(pc, image);
  OpenDisplay(viewer);
  for (uint16_t i = 0; i < kScreenColours; ++i) {
    const uint8_t* entry = &road.palette.rgb[3 * i];
    SetPalette(viewer.graph, pc, i, static_cast<int8_t>(EgaColorValue(entry[0], entry[1], entry[2])));
  }
  ForEachImagePixel(pc, image, [&](int x, int y, const uint8_t* rgb) {
    const int threshold = DitherThreshold(x, y);
    const int r = DitherTo4Levels(rgb[0], threshold);
    const int g = DitherTo4Levels(rgb[1], threshold);
    const int b = DitherTo4Levels(rgb[2], threshold);
    // The search runs the first time a dithered colour is met; every later
    // pixel of that colour takes the index its cache cell keeps.
    int32_t& cell = CubeCell(road.cube, r, g, b);
    if (cell < 0) [[unlikely]]
      NearestColor16(road.popular, road.cube, static_cast<int16_t>(r), static_cast<int16_t>(g),
                     static_cast<int16_t>(b));
    PutPixel(viewer.graph, pc, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(cell));
  });
  CloseImageFile(pc, image);
}

}  // namespace retroview
