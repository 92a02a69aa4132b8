#include "control/roads/palette_analysis.h"

#include "render/palette/count_image_colors.h"

namespace retroview {

void AnalyseImage(Viewer& viewer, PaletteRoad& road, int16_t divisor, uint8_t scale) {
  Pc& pc = viewer.pc;
  ImageInput& image = viewer.image;
  // The cube comes first: a run without room for it ends before it has
  // printed anything or touched the file.
  AllocColorCube(pc, road.cube);
  OpenImageFile(pc, image, OpenForm::reporting);
  ReadImageHeader(pc, image);
  FillColorCube(road.cube, 0);
  ConsoleWriteLine(pc.console);
  ConsoleWriteLine(pc.console, "Analysiere das Bild ...");
  // Shown now: counting a large file takes a while.
  ConsoleFlush(pc.console);
  CountImageColors(pc, image, road.cube, divisor);
  CloseImageFile(pc, image);
  ClearPopularList(road.popular);
  SelectPopularCells(road.cube, road.popular);
  MakePaletteTable(road.popular, road.palette, scale);
  FillColorCube(road.cube, -1);
  ConsoleWriteLine(pc.console);
}

}  // namespace retroview
