#include "control/roads/show_image_fixed.h"

#include "control/bios_video.h"
#include "control/display_setup.h"
#include "image/image_pixels.h"
#include "render/palette/palette_mapping.h"

#include <algorithm>
#include <vector>

namespace retroview {
namespace {

void Open(Viewer& viewer) { OpenImageFile(viewer.image, OpenForm::reporting); }

// A row at a time, since the diffusion carries each pixel's error on to its
// neighbours. The colours are those the screen shows now, as a program reads
// them from its own table of the mode's colours.
void Draw(Viewer& viewer) {
  Pc& pc = viewer.pc;
  OpenDisplay(viewer);
  ReadImageHeader(pc, viewer.image);
  const PixelReach reach = VideoBiosPixelReach(pc.video);
  const int columns = std::min(PixelsPerRow(viewer.image.ImageWidth), reach.columns);
  PaletteMapping mapping =
      MakePaletteMapping(MakeScreenColors(pc.video.screen_colors.data(), std::max(pc.video.num_colors, 1)),
                         viewer.look.dither, columns, OrderedMix::pairs);
  std::vector<uint8_t> colors(static_cast<size_t>(std::max(columns, 0)));
  ForEachImageRow(pc, viewer.image, [&](int y, const uint8_t* rgb, int) {
    if (y >= reach.rows) return;
    MapRow(mapping, y, rgb, columns, colors.data());
    for (int x = 0; x < columns; ++x)
      BiosPutPixel(pc, static_cast<int16_t>(x), static_cast<int16_t>(y), colors[static_cast<size_t>(x)]);
  });
}

}  // namespace

const RoadSteps ShowImageFixed = {Open, nullptr, Draw};

}  // namespace retroview
