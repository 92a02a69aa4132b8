/*
 * Composes the studio's canvases in memory: the contact sheet, the original, an enlarged screen, a
 * message and the key help. SheetTile is the one source of the sheet's geometry: ContactSheet
 * draws by it and SheetTileAt finds clicks by it, so picture and hit areas move together. Tiles
 * follow the order of kModes, with one more for the original. Pixels are 0xRRGGBB, and pictures
 * are scaled by taking the nearest source pixel.
 */
#include "control/cli/studio_frames.h"

#include <algorithm>

#include "control/cli/studio_keys.h"
#include "format/rgb_header.h"
#include "pc/host/monitor_colors.h"

namespace retroview {
namespace {

constexpr uint32_t kLabelColor = 0xFFFFFF;
constexpr uint32_t kLabelShade = 0x000000;

// The screen drawn into a rectangle of the canvas, each canvas pixel taking
// the screen pixel under its centre.
void DrawScreenInto(Canvas& canvas, const VideoAdapter& screen, MonitorTint tint, const TileRect& rect) {
  // Worked out once for the whole rectangle; each byte of screen memory is then an index into this
  // table.
  const std::array<uint32_t, 256> colors = MonitorColors(screen, tint);
  for (int y = 0; y < rect.height; ++y) {
    // Doubling both sides keeps the half pixel of the centre in whole numbers. For 200 rows in a
    // tile of 216, row 0 gives 200 / 432 = 0 and row 215 gives 86200 / 432 = 199, so the result
    // stays inside the screen.
    const int source_y = static_cast<int>((int64_t{2 * y + 1} * screen.height_px) / (2 * rect.height));
    for (int x = 0; x < rect.width; ++x) {
      const int source_x = static_cast<int>((int64_t{2 * x + 1} * screen.width_px) / (2 * rect.width));
      const uint8_t color =
          screen.memory[static_cast<size_t>(source_y) * static_cast<size_t>(screen.width_px) + source_x];
      canvas.at(rect.x + x, rect.y + y) = colors[color];
    }
  }
}

void DrawCanvasInto(Canvas& canvas, const Canvas& picture, const TileRect& rect) {
  // An empty picture has no pixel to take, and at() would be asked for one that does not exist.
  if (picture.width == 0 || picture.height == 0) return;
  for (int y = 0; y < rect.height; ++y) {
    const int source_y = static_cast<int>((int64_t{2 * y + 1} * picture.height) / (2 * rect.height));
    for (int x = 0; x < rect.width; ++x) {
      const int source_x = static_cast<int>((int64_t{2 * x + 1} * picture.width) / (2 * rect.width));
      canvas.at(rect.x + x, rect.y + y) = picture.at(source_x, source_y);
    }
  }
}

// Centred under the tile: the longest labels are a little wider than a tile,
// and begun at its left edge they ran into the next cell, or off the canvas.
void Label(Canvas& canvas, const TileRect& tile, const std::string& text) {
  const int scale = SheetLayout::kLabelScale;
  // Negative room moves the text left of the tile: a label of 300 pixels under a tile of 288
  // begins 6 pixels before it.
  const int x = tile.x + (tile.width - TextWidth(text, scale)) / 2;
  DrawText(canvas, x, tile.y + tile.height + 6, text, kLabelColor, scale);
}

}  // namespace

// Fills rows from the left. Index 7 is column 2 of row 1, so its tile begins at x = 2 * 320 + 16 =
// 656 and y = 300 + 4 = 304.
TileRect SheetTile(int index) {
  const int column = index % SheetLayout::kColumns, row = index / SheetLayout::kColumns;
  return {column * SheetLayout::kCellWidth + SheetLayout::kTileLeft,
          row * SheetLayout::kCellHeight + SheetLayout::kTileTop, SheetLayout::kTileWidth, SheetLayout::kTileHeight};
}

int SheetTileAt(int x, int y) {
  // The bound is inclusive because the tile after the last mode is the original's.
  for (int i = 0; i <= static_cast<int>(kModes.size()); ++i) {
    const TileRect tile = SheetTile(i);
    // The height tested reaches down to the cell's end so that the label counts: tile 0 answers
    // for y from 4 to 299. The gaps between columns belong to no tile.
    if (x >= tile.x && x < tile.x + tile.width && y >= tile.y && y < tile.y + SheetLayout::kCellHeight - 4) return i;
  }
  return -1;
}

// The original's tile gives nullptr just as a gap does; callers that must tell them apart use
// SheetTileAt.
const ModeFacts* ModeAtSheetPoint(int x, int y) {
  const int tile = SheetTileAt(x, y);
  return tile >= 0 && tile < static_cast<int>(kModes.size()) ? &kModes[static_cast<size_t>(tile)] : nullptr;
}

Canvas ContactSheet(const std::array<std::optional<VideoAdapter>, kModes.size()>& screens,
                    const std::optional<Canvas>& original, MonitorTint tint) {
  Canvas sheet = MakeCanvas(kStudioCanvasWidth, kStudioCanvasHeight, kLabelShade);
  for (size_t i = 0; i < kModes.size(); ++i) {
    const TileRect tile = SheetTile(static_cast<int>(i));
    const ModeFacts& mode = kModes[i];
    if (screens[i])
      DrawScreenInto(sheet, *screens[i], tint, tile);
    else
      DrawText(sheet, tile.x + 8, tile.y + tile.height / 2, "cannot be shown", kLabelColor, 1);
    Label(sheet, tile, std::string(1, mode.studio_key) + " " + std::string(mode.name));
  }
  // The original's label is drawn even when there is no picture for its tile.
  const TileRect last = SheetTile(static_cast<int>(kModes.size()));
  if (original) DrawCanvasInto(sheet, *original, last);
  Label(sheet, last, "original (hold Space)");
  return sheet;
}

Canvas OriginalCanvas(const std::vector<uint8_t>& rgb_file, int width_px, int height_px) {
  Canvas canvas = MakeCanvas(width_px, height_px);
  const std::optional<RgbHeader> header = RgbFileHeader(rgb_file);
  if (!header) return canvas;
  const int width = std::max<int>(header->width_px, 0), height = std::max<int>(header->height_px, 0);
  // Crops instead of scaling: what lies beyond the screen is left out, and a smaller picture
  // leaves the rest of the canvas as MakeCanvas made it.
  for (int y = 0; y < std::min(height, height_px); ++y)
    for (int x = 0; x < std::min(width, width_px); ++x) {
      const size_t at = RgbPixelAt(width, x, y);
      // A pixel needs three bytes. If the file ends early, the pixels read so far are kept and
      // returned.
      if (at + 2 >= rgb_file.size()) return canvas;
      canvas.at(x, y) = uint32_t{rgb_file[at]} << 16 | uint32_t{rgb_file[at + 1]} << 8 | rgb_file[at + 2];
    }
  return canvas;
}

Canvas ScreenCanvas(const VideoAdapter& screen, MonitorTint tint) {
  Canvas canvas = MakeCanvas(kStudioCanvasWidth, kStudioCanvasHeight);
  DrawScreenInto(canvas, screen, tint, {0, 0, kStudioCanvasWidth, kStudioCanvasHeight});
  return canvas;
}

Canvas MessageCanvas(const std::vector<std::string>& lines) {
  Canvas canvas = MakeCanvas(kStudioCanvasWidth, kStudioCanvasHeight);
  constexpr int kScale = 3;
  // Each line advances by two text heights, so starting one text height above the middle per line
  // centres the block. kCellHeight is the text's here, not the one in SheetLayout.
  int y = kStudioCanvasHeight / 2 - static_cast<int>(lines.size()) * kCellHeight * kScale;
  for (const std::string& line : lines) {
    // Long lines are cut where the canvas ends; each is centred.
    const int x = std::max(0, (kStudioCanvasWidth - TextWidth(line, kScale)) / 2);
    DrawText(canvas, x, y, line, kLabelColor, kScale);
    y += 2 * kCellHeight * kScale;
  }
  return canvas;
}

void DrawKeyHelp(Canvas& canvas) {
  const std::vector<std::string> lines = KeyHelpLines();
  // The mask removes the bits that the shift pushes into the next channel: 0xFF0100 becomes
  // 0x3FC040, then 0x3F0000.
  for (uint32_t& pixel : canvas.rgb) pixel = (pixel >> 2) & 0x3F3F3F;  // a quarter as bright
  constexpr int kScale = 3;
  int y = 120;
  for (const std::string& line : lines) {
    DrawText(canvas, 120, y, line, kLabelColor, kScale);
    y += kCellHeight * kScale + 14;
  }
}

}  // namespace retroview
