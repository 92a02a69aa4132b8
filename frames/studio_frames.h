#pragma once
// The frames of the studio window that are not a screen of the adapter
// itself: all modes side by side, the original picture, the key help over
// the picture, a page of text, a short message over the picture. The sheet,
// the help and the pages are made at the window's own size and shown pixel
// for pixel; the original is shown at 4:3 like a screen.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/modes.h"
#include "frames/canvas.h"
#include "frames/pcf_font.h"
#include "pc/hardware/video_adapter.h"
#include "pc/host/settings.h"

namespace retroview {

// The studio's lettering: bitmap fonts from small to large, at least 8x16.
struct StudioFonts {
  std::vector<BitmapFont> sizes;
  const BitmapFont& Smallest() const { return sizes.front(); }
};

// The desktop's Terminus bitmap fonts where they are installed, else the
// studio's own 5x7 letters drawn twice as large.
StudioFonts LoadStudioFonts();
// The studio's own letters alone, in cells of 12x16.
BitmapFont OwnLetters();

// Writes `text` with its first cell's top-left corner at (x, y), clipped to
// the canvas; the background stays.
void DrawLine(Canvas& canvas, const BitmapFont& font, int x, int y, std::string_view text, uint32_t color);

struct TileRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The contact sheet in a window of `width` x `height`: `tiles` tiles of 4:3
// (the modes in the table's order, then the original), each with two lines
// of label under it, in a grid centred in the window, as large as the window
// allows. With a gap of 8 pixels and a label of two lines of the font's
// cells and 6 pixels, every number of columns is tried and the one giving
// the widest tile taken (a multiple of 4 wide, so that it is 4:3 exactly;
// the fewer columns on a tie); the font is the largest whose cell is at
// most a twelfth of the tile's height, else the smallest.
struct SheetGeometry {
  static constexpr int kGap = 8;
  int columns = 0, rows = 0;
  int tile_width = 0, tile_height = 0, label_height = 0;
  int left = 0, top = 0;
  size_t font = 0;  // in StudioFonts::sizes
  int tiles = 0;
};
SheetGeometry PlanSheet(int width, int height, int tiles, const StudioFonts& fonts);
TileRect SheetTile(const SheetGeometry& sheet, int index);
// The tile at a point of the window (its label counts as the tile), or -1.
int SheetTileAt(const SheetGeometry& sheet, int x, int y);

// What each tile of the sheet shows.
struct SheetTileContent {
  std::optional<Canvas> picture;  // the screen in its monitor's colours, or the original
  std::string failure;            // why there is none
};

// The two lines under tile `tile` (kModes[tile], or the original after them):
// the key and the mode's name, and what it looks like, each as much as fits
// in the tile's width, cut after a whole word and ended with "..." where it
// does not fit whole.
std::array<std::string, 2> SheetLabel(size_t tile, int tile_width, const BitmapFont& font);

// The contact sheet: `tiles[i]` for kModes[i], then the original; each tile
// the picture area-averaged in linear light.
Canvas ContactSheet(const SheetGeometry& sheet, std::span<const SheetTileContent> tiles, const StudioFonts& fonts,
                    int width, int height);

// The screen in the monitor's colours, one canvas pixel a screen pixel.
Canvas ScreenColors(const VideoAdapter& screen, MonitorTint tint);

// `picture` shrunk (or enlarged) into the rectangle of `canvas`, each canvas
// pixel the average of the picture's area under it, in linear light.
void AreaAverageInto(Canvas& canvas, const Canvas& picture, const TileRect& rect);

// The RGB file as a canvas of the screen's size: what the road was given,
// placed at the top-left as the road places it, the rest black.
Canvas OriginalCanvas(const std::vector<uint8_t>& rgb_file, int width_px, int height_px);

// The screen at 4:3 in a canvas of `width` x `height`, nearest pixel.
Canvas ScreenCanvas(const VideoAdapter& screen, MonitorTint tint, int width, int height);

// Lines of text in the middle of black, each centred.
Canvas MessageCanvas(const std::vector<std::string>& lines, const StudioFonts& fonts, int width, int height);

// The studio's keys (the lines of KeyHelpLines) over a dimmed copy of the frame.
void DrawKeyHelp(Canvas& canvas, const StudioFonts& fonts, const std::vector<std::string>& lines);

// A short message as the window lays it over the picture: the text in
// white on a dark, slightly see-through box (0xAARRGGBB).
Canvas MessageOverlay(const std::string& text, const StudioFonts& fonts, int window_width);

}  // namespace retroview
