#include "control/roads/show_image_fixed.h"

#include "control/setup/bios_video.h"
#include "control/setup/display_setup.h"
#include "image/image_pixels.h"
#include "render/palette/exact_palette.h"
#include "render/palette/palette_mapping.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace retroview {
namespace {

void Open(Viewer& viewer) { OpenImageFile(viewer.image, OpenForm::reporting); }

// Where the look chooses the palette (as the palette roads do, which keep
// the popularity palette's own drawing otherwise) and the shown part of the
// picture has no more colours than the screen: the screen colour nearest to
// each of them, with the file opened anew for the drawing. Counting stops at
// the first colour too many.
// A frame of an animation counts on the sample of all its frames (every
// row of it), so that every frame makes the same choice.
std::optional<ColorNumbers> CountNearestColors(Viewer& viewer, std::span<const uint32_t> screen,
                                               const PixelReach& reach, int columns) {
  if (viewer.look.colors != PaletteRule::picked) return std::nullopt;
  Pc& pc = viewer.pc;
  ImageInput& image = viewer.image;
  const bool on_sample = viewer.palette_sample != nullptr;
  if (on_sample) {
    CloseImageFile(image);
    std::swap(image.bytes, viewer.palette_sample);
    OpenImageFile(image, OpenForm::strict);
    ReadImageHeader(pc, image);
  }
  DistinctColors distinct(int(screen.size()));
  const int rows = on_sample ? RowCount(image.ImageHeight) : std::min(RowCount(image.ImageHeight), reach.rows);
  for (int y = 0; y < rows && !distinct.TooMany(); ++y) {
    ReadImageRow(pc, image);
    distinct.CountRow(image.row, columns);
  }
  CloseImageFile(image);
  if (on_sample) std::swap(image.bytes, viewer.palette_sample);
  OpenImageFile(image, OpenForm::strict);
  ReadImageHeader(pc, image);
  return NearestScreenNumbers(distinct, screen);
}

// A row at a time, since the diffusion carries each pixel's error on to its
// neighbours. The colours are those the screen shows now, as a program reads
// them from its own table of the mode's colours.
void Draw(Viewer& viewer) {
  Pc& pc = viewer.pc;
  OpenDisplay(viewer);
  ReadImageHeader(pc, viewer.image);
  const PixelReach reach = VideoBiosPixelReach(pc.video);
  const int columns = std::min(PixelsPerRow(viewer.image.ImageWidth), reach.columns);
  const std::span<const uint32_t> screen(pc.video.screen_colors.data(), size_t(std::max(pc.video.num_colors, 1)));
  if (const std::optional<ColorNumbers> nearest = CountNearestColors(viewer, screen, reach, columns)) {
    // Every colour its nearest, whatever the dither.
    ForEachImagePixelWithin(pc, viewer.image, reach, [&](int x, int y, const uint8_t* rgb) {
      const uint32_t color = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
      BiosPutPixel(pc, static_cast<int16_t>(x), static_cast<int16_t>(y), uint8_t(nearest->Find(color)));
    });
    return;
  }
  PaletteMapping mapping = MakePaletteMapping(MakeScreenColors(screen.data(), int(screen.size())), viewer.look.dither,
                                              columns, OrderedMix::pairs);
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
