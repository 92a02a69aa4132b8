#include "control/roads/show_image_16.h"

#include "control/roads/palette_pass.h"
#include "render/palette/ega_color_value.h"

namespace retroview {
namespace {

// The counting grid has its boundaries at 64, 128 and 192, while the drawing
// pass divides by 85: the palette is taken on one grid and matched on
// another. The palette table keeps the levels 0..3.
constexpr PaletteGrid kGrid = {64, 1, &kDitherLevels4, NearestColor16};
constexpr uint16_t kScreenColors = 16;

struct LibraryScreen {
  static void LoadPalette(Viewer& viewer) {
    for (uint16_t i = 0; i < kScreenColors; ++i) {
      const uint8_t* entry = &viewer.palette.palette.rgb[3 * i];
      SetPalette(viewer.graph, viewer.pc, i, static_cast<int8_t>(EgaColorValue(entry[0], entry[1], entry[2])));
    }
  }
  static PixelReach Reach(const Viewer& viewer) { return PutPixelReach(viewer.graph, viewer.pc); }
  static void Put(Viewer& viewer, int16_t x, int16_t y, int color) {
    PutPixel(viewer.graph, viewer.pc, x, y, static_cast<uint16_t>(color));
  }
};

void Count(Viewer& viewer) { CountPaletteColors(viewer, kGrid); }
void Draw(Viewer& viewer) { DrawPaletteRoad<LibraryScreen>(viewer, kGrid); }

}  // namespace

const RoadSteps ShowImage16 = {OpenPaletteRoad, Count, Draw};

}  // namespace retroview
