#include "control/roads/show_image_fixed.h"

#include "control/bios_video.h"
#include "control/display_setup.h"
#include "image/image_pixels.h"
#include "render/fixed/pair_mix_dither.h"

namespace retroview {
namespace {

void Open(Viewer& viewer) { OpenImageFile(viewer.image, OpenForm::reporting); }

void Draw(Viewer& viewer) {
  Pc& pc = viewer.pc;
  OpenDisplay(viewer);
  ReadImageHeader(pc, viewer.image);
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
