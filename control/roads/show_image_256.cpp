/*
 * Supplies the steps of the 256-colour road by giving the shared palette passes this mode's grid
 * and a screen that works through BIOS calls. Count leaves either a picked palette or the
 * popularity table in viewer.palette. LoadPalette and Colors branch on the same look setting, so
 * the colours matched against are those loaded.
 */
#include "control/roads/show_image_256.h"

#include "control/roads/palette_pass.h"
#include "control/setup/bios_video.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {
namespace {

// Cube indices 0..31 on both grids; the palette table doubles them into the
// 6-bit DAC values 0..62.
constexpr PaletteGrid kGrid = {8, 2, &kDitherLevels32, NearestColor256};

struct BiosScreen {
  static void LoadPalette(Viewer& viewer) {
    if (viewer.look.colors == PaletteRule::picked) {
      // All 256 entries, those the picture did not need black, in one call
      // as the popularity palette is loaded.
      uint8_t table[3 * kPopularEntries] = {};
      // Entry i fills bytes 3i to 3i+2, so entry 2 takes bytes 6, 7 and 8.
      for (int i = 0; i < viewer.palette.picked.size; ++i)
        for (int c = 0; c < 3; ++c)
          table[3 * i + c] = viewer.palette.picked.dac[static_cast<size_t>(i)][static_cast<size_t>(c)];
      BiosSetDacBlock(viewer.pc, 0, kPopularEntries, table);
      return;
    }
    BiosSetDacBlock(viewer.pc, 0, kPopularEntries, viewer.palette.palette.rgb.data());
  }
  // DrawPaletteRoad asks for these only when the look is not the default and there is no exact
  // palette.
  static int Colors(const Viewer& viewer, uint32_t* rgb) {
    if (viewer.look.colors == PaletteRule::picked) {
      // With nothing picked, one colour is still reported, so the mapping has an entry to choose.
      const int size = std::max(viewer.palette.picked.size, 1);
      for (int i = 0; i < size; ++i) rgb[i] = PickedColorRgb(viewer.palette.picked, PaletteSpace::dac, i);
      return size;
    }
    const uint8_t* table = viewer.palette.palette.rgb.data();
    // The table holds DAC levels, so each is widened to 8 bits and packed with red on top.
    for (int i = 0; i < kPopularEntries; ++i)
      rgb[i] = uint32_t{DacLevelTo8Bit(table[3 * i])} << 16 | uint32_t{DacLevelTo8Bit(table[3 * i + 1])} << 8 |
               DacLevelTo8Bit(table[3 * i + 2]);
    return kPopularEntries;
  }
  static PixelReach Reach(const Viewer& viewer) { return VideoBiosPixelReach(viewer.pc.video); }
  static void Put(Viewer& viewer, int16_t x, int16_t y, int color) {
    BiosPutPixel(viewer.pc, x, y, static_cast<uint8_t>(color));
  }
};

void Count(Viewer& viewer) { CountPaletteColors(viewer, kGrid, PaletteSpace::dac, kPopularEntries); }
void Draw(Viewer& viewer) { DrawPaletteRoad<BiosScreen>(viewer, kGrid); }

}  // namespace

const RoadSteps ShowImage256 = {OpenPaletteRoad, Count, Draw};

}  // namespace retroview
