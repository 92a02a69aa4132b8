#include "control/roads/palette_pass.h"

#include <utility>

#include "pc/hardware/run_error.h"
#include "render/palette/count_image_colors.h"

namespace retroview {
namespace {

// Takes the cube's memory from the heap; without room the run ends with
// run-time error 203.
void AllocColorCube(ColorCube& cube) {
  if (!AllocateCubeCells(cube)) RaiseRunError(DosError::heap_overflow, ErrorSite::cube_alloc);
}

}  // namespace

void OpenPaletteRoad(Viewer& viewer) {
  // The cube comes first: a run without room for it ends before it has
  // printed anything or touched the file.
  AllocColorCube(viewer.palette.cube);
  // A frame of an animation is counted on the sample of all its frames,
  // the frame's own bytes kept aside until the counting is done.
  if (viewer.palette_sample) std::swap(viewer.image.bytes, viewer.palette_sample);
  OpenImageFile(viewer.image, OpenForm::reporting);
  ReadImageHeader(viewer.pc, viewer.image);
  FillColorCube(viewer.palette.cube, 0);
}

void CountPaletteColors(Viewer& viewer, const PaletteGrid& grid, PaletteSpace space, int colors) {
  PaletteStages& stages = viewer.palette;
  if (viewer.look.colors == PaletteRule::picked) {
    ColorHistogram histogram(colors);
    DistinctColors distinct(colors);
    // With threads to spare, the ordered dither's patterns are made for all
    // the picture's colours at once before it is drawn.
    // Not for the sample of an animation's frames (a frame's own bytes are
    // kept aside meanwhile): most of its colours are other frames'.
    const bool meet_colors = viewer.threads > 1 && viewer.look.dither == Dither::ordered && !viewer.palette_sample;
    ForEachImageRow(viewer.pc, viewer.image, [&](int, const uint8_t* rgb, int num_pixels) {
      distinct.CountRow(rgb, num_pixels);
      CountHistogramRow(histogram, rgb, num_pixels);
      if (meet_colors) AddMetColors(stages.met, rgb, num_pixels);
    });
    CloseImageFile(viewer.image);
    stages.exact = MakeExactPalette(distinct, space, colors, viewer.color_numbers);
    if (stages.exact) {
      stages.picked = stages.exact->picked;
    } else {
      stages.picked = PickPalette(histogram, space, colors, viewer.threads);
      DropRepeatedEntries(stages.picked, space);
    }
    FillColorCube(stages.cube, -1);
    if (viewer.palette_sample) std::swap(viewer.image.bytes, viewer.palette_sample);
    return;
  }
  const CubeIndexTable index = MakeCubeIndexTable(grid.count_divisor);
  ColorTally tally;
  ForEachImageRow(viewer.pc, viewer.image, [&](int, const uint8_t* rgb, int num_pixels) {
    CountRowColors(stages.cube, tally, index, rgb, num_pixels);
  });
  AddTallyToCube(stages.cube, tally);
  CloseImageFile(viewer.image);
  ClearPopularList(stages.popular);
  SelectPopularCells(stages.cube, stages.popular);
  MakePaletteTable(stages.popular, stages.palette, grid.table_scale);
  stages.points = MakePopularPoints(stages.popular);
  FillColorCube(stages.cube, -1);
  if (viewer.palette_sample) std::swap(viewer.image.bytes, viewer.palette_sample);
}

}  // namespace retroview
