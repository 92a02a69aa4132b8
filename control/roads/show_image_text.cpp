/*
 * Sets the text mode, then draws the picture in a single pass over its rows, holding only one band
 * of pixels at a time. The mode set comes first because the geometry, font, colours and screen
 * size are all taken from the adapter's state after it. The row callback and the band drawer share
 * that band, so rows must arrive from the top down.
 */
#include "control/roads/show_image_text.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "control/setup/bios_video.h"
#include "control/setup/display_setup.h"
#include "image/image_pixels.h"
#include "render/text/picture_as_text.h"

namespace retroview {
namespace {

void Open(Viewer& viewer) { OpenImageFile(viewer.image, OpenForm::reporting); }

void Draw(Viewer& viewer) {
  Pc& pc = viewer.pc;
  OpenDisplay(viewer);
  ReadImageHeader(pc, viewer.image);
  const TextGeometry* text = FindTextGeometry(pc.video.mode);
  const GlyphFont* font = text != nullptr && pc.video.character_generator
                              ? pc.video.character_generator->FontOfHeight(text->cell_height)
                              : nullptr;
  // Without the text mode (no adapter) or its font, the rows are still read
  // to the end, as every road reads them.
  std::optional<TextCellChooser> chooser;
  if (font != nullptr) {
    std::array<uint32_t, 16> colors{};
    std::copy_n(pc.video.screen_colors.begin(), 16, colors.begin());
    chooser.emplace(*font, TextLook{text->cell_width, pc.video.bright_background}, colors, viewer.look.text_glyphs);
  }
  // Height 0 when there is no chooser makes the callback drop every row, so draw_band never
  // touches the empty optional.
  const int width = pc.video.width_px, height = chooser ? pc.video.height_px : 0;
  const int cell_height = text != nullptr ? text->cell_height : 1;
  const size_t row_bytes = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> band(row_bytes * static_cast<size_t>(cell_height));
  const auto draw_band = [&](int cell_row) {
    const std::vector<TextCell> cells = chooser->CellRow(band, width);
    for (size_t column = 0; column < cells.size(); ++column)
      BiosPutCell(pc, cell_row * text->columns + static_cast<int>(column), cells[column].character,
                  cells[column].attribute);
    // Narrow or missing rows overwrite only part of the band; without clearing, the previous
    // band's pixels would show there.
    std::fill(band.begin(), band.end(), 0);
  };
  // Stays -1 if no row is kept. With 8-line cells, a picture ending at row 19 leaves 19 % 8 = 3,
  // so cell row 2 is drawn after the loop.
  int last_row = -1;
  ForEachImageRow(pc, viewer.image, [&](int y, const uint8_t* rgb, int num_pixels) {
    if (y >= height) return;
    const size_t bytes = static_cast<size_t>(std::min(num_pixels, width)) * 3;
    std::copy_n(rgb, bytes,
                band.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y % cell_height) * row_bytes));
    last_row = y;
    if (y % cell_height == cell_height - 1) draw_band(y / cell_height);
  });
  // A picture that ends within a row of cells: the rest of that row black.
  if (last_row >= 0 && last_row % cell_height != cell_height - 1) draw_band(last_row / cell_height);
}

}  // namespace

const RoadSteps ShowImageText = {Open, nullptr, Draw};

}  // namespace retroview
