#include "control/roads/show_image_fixed.h"

#include "control/bios_video.h"
#include "control/display_setup.h"
#include "image/image_pixels.h"
#include "render/fixed/pair_mix_dither.h"
#include "render/palette/palette_mapping.h"

#include <algorithm>
#include <vector>

namespace retroview {
namespace {

void Open(Viewer& viewer) { OpenImageFile(viewer.image, OpenForm::reporting); }

// Error diffusion or the nearest colour: a row at a time, since the
// diffusion carries each pixel's error on to its neighbours.
void DrawRows(Viewer& viewer) {
  Pc& pc = viewer.pc;
  const PixelReach reach = VideoBiosPixelReach(pc.video);
  const int columns = std::min(PixelsPerRow(viewer.image.ImageWidth), reach.columns);
  PaletteMapping mapping = MakePaletteMapping(
      MakeScreenColors(pc.video.screen_colors.data(), std::max(pc.video.num_colors, 1)), viewer.look.dither, columns);
  std::vector<uint8_t> colors(static_cast<size_t>(std::max(columns, 0)));
  ForEachImageRow(pc, viewer.image, [&](int y, const uint8_t* rgb, int) {
    if (y >= reach.rows) return;
    MapRow(mapping, y, rgb, columns, colors.data());
    for (int x = 0; x < columns; ++x)
      BiosPutPixel(pc, static_cast<int16_t>(x), static_cast<int16_t>(y), colors[static_cast<size_t>(x)]);
  });
}

void Draw(Viewer& viewer) {
  Pc& pc = viewer.pc;
  OpenDisplay(viewer);
  ReadImageHeader(pc, viewer.image);
  if (viewer.look.dither != Dither::ordered) return DrawRows(viewer);
  // The colours the screen shows now, as a program reads them from its own
  // table of the mode's colours.
  PairMixDither dither = MakePairMixDither(pc.video.screen_colors.data(), pc.video.num_colors);
  ForEachImagePixelWithin(pc, viewer.image, VideoBiosPixelReach(pc.video), [&](int x, int y, const uint8_t* rgb) {
    BiosPutPixel(pc, static_cast<int16_t>(x), static_cast<int16_t>(y), PairMixColor(dither, x, y, rgb));
  });
}

}  // namespace

const RoadSteps ShowImageFixed = {Open, nullptr, Draw};

}  // namespace retroview
