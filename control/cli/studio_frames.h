#pragma once
// The frames of the studio window that are not a screen of the adapter
// itself: all modes side by side, the original picture, the key help over
// the picture, a message. Each is a canvas shown at 4:3 like a screen.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "control/cli/canvas.h"
#include "format/modes.h"
#include "pc/hardware/video_adapter.h"
#include "pc/host/settings.h"

namespace retroview {

inline constexpr int kStudioCanvasWidth = 1600;
inline constexpr int kStudioCanvasHeight = 1200;

// The contact sheet: four rows of five cells of 4:3, the modes in the
// table's order, then the original picture; each tile labelled with its key
// and name.
struct SheetLayout {
  static constexpr int kColumns = 5;
  static constexpr int kRows = 4;
  static constexpr int kCellWidth = kStudioCanvasWidth / kColumns;  // 320
  static constexpr int kCellHeight = kStudioCanvasHeight / kRows;   // 300
  static constexpr int kTileWidth = 288;
  static constexpr int kTileHeight = 216;
  static constexpr int kTileLeft = (kCellWidth - kTileWidth) / 2;
  static constexpr int kTileTop = 4;
  static constexpr int kLabelScale = 2;
};

static_assert(SheetLayout::kColumns * SheetLayout::kRows > static_cast<int>(kModes.size()),
              "a tile for every mode and one for the original");

struct TileRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// Tile i: 0..6 the modes in key order, 7 the original picture.
TileRect SheetTile(int index);
// The tile at a point of the canvas (its label counts as the tile), or -1.
int SheetTileAt(int x, int y);
// The mode of the tile at a point of the canvas, or nullptr.
const ModeFacts* ModeAtSheetPoint(int x, int y);

// `screens[i]` is the screen of kModes[i], or nothing where the picture
// could not be shown in it; `original` the picture as it was fitted.
Canvas ContactSheet(const std::array<std::optional<VideoAdapter>, kModes.size()>& screens,
                    const std::optional<Canvas>& original, MonitorTint tint);

// The RGB file as a canvas of the screen's size: what the road was given,
// placed at the top-left as the road places it, the rest black.
Canvas OriginalCanvas(const std::vector<uint8_t>& rgb_file, int width_px, int height_px);

// The screen enlarged to the canvas, nearest pixel, with the monitor's colours.
Canvas ScreenCanvas(const VideoAdapter& screen, MonitorTint tint);

// A short text in the middle of black: a picture that cannot be shown.
Canvas MessageCanvas(const std::vector<std::string>& lines);

// The studio's keys over a dimmed copy of the frame.
void DrawKeyHelp(Canvas& canvas);

}  // namespace retroview
