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
#include "control/display_setup.h"
#include "control/viewer.h"
#include "image/image_pixels.h"
#include "render/palette/palette_stages.h"

namespace retroview {

void OpenPaletteRoad(Viewer& viewer);
void CountPaletteColors(Viewer& viewer, const PaletteGrid& grid);

// `Screen::LoadPalette(viewer)` loads the palette table into the adapter,
// `Screen::Put(viewer, x, y, color)` draws one pixel, `Screen::Reach(viewer)`
// says which pixels Put can draw (the others are still read, never drawn).
template <typename Screen>
void DrawPaletteRoad(Viewer& viewer, const PaletteGrid& grid) {
  Pc& pc = viewer.pc;
  ImageInput& image = viewer.image;
  OpenImageFile(image, OpenForm::strict);
  ReadImageHeader(pc, image);
  OpenDisplay(viewer);
  Screen::LoadPalette(viewer);
  ForEachImagePixelWithin(pc, image, Screen::Reach(viewer), [&](int x, int y, const uint8_t* rgb) {
    Screen::Put(viewer, static_cast<int16_t>(x), static_cast<int16_t>(y),
                PalettePixelColor(viewer.palette, grid, x, y, rgb));
  });
  CloseImageFile(image);
}

}  // namespace retroview
