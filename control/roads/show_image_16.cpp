#include "control/roads/show_image_16.h"

#include "control/roads/palette_pass.h"
#include "control/setup/bios_video.h"
#include "pc/hardware/video_adapter.h"
#include "render/palette/ega_color_value.h"

namespace retroview {
namespace {

// The counting grid has its boundaries at 64, 128 and 192, while the drawing
// pass divides by 85: the palette is taken on one grid and matched on
// another. The palette table keeps the levels 0..3.
constexpr PaletteGrid kGrid = {64, 1, &kDitherLevels4, NearestColor16};
constexpr uint16_t kScreenColors = 16;

// A picked palette lies in the adapter's own colours: sixteen of the EGA's
// 64 colour values, or on the VGA sixteen DAC colours of 6 bits a channel.
PaletteSpace SpaceOf(const Viewer& viewer) {
  return viewer.choice.DriverCode == VgaPopularCode ? PaletteSpace::dac : PaletteSpace::ega;
}

struct LibraryScreen {
  static void LoadPalette(Viewer& viewer) {
    if (viewer.look.colors == PaletteRule::picked) {
      const PickedPalette& picked = viewer.palette.picked;
      if (SpaceOf(viewer) == PaletteSpace::ega) {
        for (uint16_t i = 0; i < kScreenColors; ++i)
          SetPalette(viewer.graph, viewer.pc, i, static_cast<int8_t>(picked.ega[i]));
        return;
      }
      // As a VGA program loads sixteen colours of its own: each palette
      // register points at the DAC entry of its number, and the DAC's first
      // sixteen entries get the colours.
      uint8_t table[3 * kScreenColors] = {};
      for (int i = 0; i < picked.size && i < kScreenColors; ++i)
        for (int c = 0; c < 3; ++c) table[3 * i + c] = picked.dac[static_cast<size_t>(i)][static_cast<size_t>(c)];
      for (uint16_t i = 0; i < kScreenColors; ++i) SetPalette(viewer.graph, viewer.pc, i, static_cast<int8_t>(i));
      BiosSetDacBlock(viewer.pc, 0, kScreenColors, table);
      return;
    }
    for (uint16_t i = 0; i < kScreenColors; ++i) {
      const uint8_t* entry = &viewer.palette.palette.rgb[3 * i];
      SetPalette(viewer.graph, viewer.pc, i, static_cast<int8_t>(EgaColorValue(entry[0], entry[1], entry[2])));
    }
  }
  static int Colors(const Viewer& viewer, uint32_t* rgb) {
    if (viewer.look.colors == PaletteRule::picked) {
      const int size = std::max(viewer.palette.picked.size, 1);
      for (int i = 0; i < size; ++i) rgb[i] = PickedColorRgb(viewer.palette.picked, SpaceOf(viewer), i);
      return size;
    }
    for (int i = 0; i < kScreenColors; ++i) {
      const uint8_t* entry = &viewer.palette.palette.rgb[3 * i];
      rgb[i] = EgaColorRgb(EgaColorValue(entry[0], entry[1], entry[2]));
    }
    return kScreenColors;
  }
  static PixelReach Reach(const Viewer& viewer) { return PutPixelReach(viewer.graph, viewer.pc); }
  static void Put(Viewer& viewer, int16_t x, int16_t y, int color) {
    PutPixel(viewer.graph, viewer.pc, x, y, static_cast<uint16_t>(color));
  }
};

void Count(Viewer& viewer) { CountPaletteColors(viewer, kGrid, SpaceOf(viewer), kScreenColors); }
void Draw(Viewer& viewer) { DrawPaletteRoad<LibraryScreen>(viewer, kGrid); }

}  // namespace

const RoadSteps ShowImage16 = {OpenPaletteRoad, Count, Draw};

}  // namespace retroview
