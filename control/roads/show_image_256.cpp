#include "control/roads/show_image_256.h"

#include "control/bios_video.h"
#include "control/roads/palette_pass.h"

namespace retroview {
namespace {

// Cube indices 0..31 on both grids; the palette table doubles them into the
// 6-bit DAC values 0..62.
constexpr PaletteGrid kGrid = {8, 2, &kDitherLevels32, NearestColor256};

struct BiosScreen {
  static void LoadPalette(Viewer& viewer) {
    BiosSetDacBlock(viewer.pc, 0, kPopularEntries, viewer.palette.palette.rgb.data());
  }
  static PixelReach Reach(const Viewer& viewer) { return VideoBiosPixelReach(viewer.pc.video); }
  static void Put(Viewer& viewer, int16_t x, int16_t y, int color) {
    BiosPutPixel(viewer.pc, x, y, static_cast<uint8_t>(color));
  }
};

void Count(Viewer& viewer) { CountPaletteColors(viewer, kGrid); }
void Draw(Viewer& viewer) { DrawPaletteRoad<BiosScreen>(viewer, kGrid); }

}  // namespace

const RoadSteps ShowImage256 = {OpenPaletteRoad, Count, Draw};

}  // namespace retroview
