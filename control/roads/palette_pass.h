#pragma once
// The two palette roads, step for step the same with another grid, another
// palette load and another pixel write:
//
//   open   AllocColorCube, the first open (reporting form), the header, the
//          cube filled with 0
//   count  every pixel counted on the counting grid, the file closed, the
//          popular cells picked, the palette table made, the cube filled with
//          -1 to serve as the cache of the drawing pass
//   draw   the second open (a failure is a run-time error, no message of its
//          own), the header read anew, the display set up, the palette
//          loaded, every pixel drawn in the colour PalettePixelColor gives,
//          the file closed
//
// A look other than the dialogue's (popularity palette, ordered dither)
// changes two stages and nothing else: the counting pass may keep the
// picture's colours and choose the palette from them (picked_palette.h), and
// the drawing pass may map each row to the palette by another dither
// (palette_mapping.h). The passes, the file's reading and the adapter's
// writes stay those of the road.
#include <vector>

#include "control/setup/display_setup.h"
#include "control/setup/viewer.h"
#include "image/image_pixels.h"
#include "render/palette/palette_mapping.h"
#include "render/palette/palette_stages.h"

namespace retroview {

void OpenPaletteRoad(Viewer& viewer);
void CountPaletteColors(Viewer& viewer, const PaletteGrid& grid, PaletteSpace space, int colors);

// `Screen::LoadPalette(viewer)` loads the palette into the adapter,
// `Screen::Colors(viewer, rgb)` says what each colour number then shows and
// returns how many there are, `Screen::Put(viewer, x, y, color)` draws one
// pixel, `Screen::Reach(viewer)` says which pixels Put can draw (the others
// are still read, never drawn).
template <typename Screen>
void DrawPaletteRoad(Viewer& viewer, const PaletteGrid& grid) {
  Pc& pc = viewer.pc;
  ImageInput& image = viewer.image;
  OpenImageFile(image, OpenForm::strict);
  ReadImageHeader(pc, image);
  OpenDisplay(viewer);
  Screen::LoadPalette(viewer);
  const PixelReach reach = Screen::Reach(viewer);
  if (viewer.look == PictureLook{}) {
    ForEachImagePixelWithin(pc, image, reach, [&](int x, int y, const uint8_t* rgb) {
      Screen::Put(viewer, static_cast<int16_t>(x), static_cast<int16_t>(y),
                  PalettePixelColor(viewer.palette, grid, x, y, rgb));
    });
  } else if (const std::optional<ExactPalette>& exact = viewer.palette.exact) {
    // Every colour its own entry, whatever the dither.
    ForEachImagePixelWithin(pc, image, reach, [&](int x, int y, const uint8_t* rgb) {
      const uint32_t color = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
      Screen::Put(viewer, static_cast<int16_t>(x), static_cast<int16_t>(y), exact->entry_of.Find(color));
    });
  } else {
    uint32_t shown[256];
    const int num_colors = Screen::Colors(viewer, shown);
    const int columns = std::min(PixelsPerRow(image.ImageWidth), reach.columns);
    PaletteMapping mapping = MakePaletteMapping(MakeScreenColors(shown, num_colors), viewer.look.dither, columns);
    PreparePatterns(mapping, viewer.palette.met.colors, viewer.threads);
    std::vector<uint8_t> numbers(static_cast<size_t>(std::max(columns, 0)));
    ForEachImageRow(pc, image, [&](int y, const uint8_t* rgb, int) {
      if (y >= reach.rows) return;
      MapRow(mapping, y, rgb, columns, numbers.data());
      for (int x = 0; x < columns; ++x)
        Screen::Put(viewer, static_cast<int16_t>(x), static_cast<int16_t>(y), numbers[static_cast<size_t>(x)]);
    });
  }
  CloseImageFile(image);
}

}  // namespace retroview
