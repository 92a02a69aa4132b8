/*
 * Lays out and draws whole frames in memory as Canvas pixels. LoadStudioFonts comes first, since
 * the layout and the text drawing take its list of fonts, which is never empty and runs from small
 * to large. For the contact sheet, PlanSheet turns a window size into a SheetGeometry;
 * ContactSheet draws from it and SheetTileAt looks up points in it, both through SheetTile, so
 * that drawing and hit testing agree. Text ends in DrawLine, which clips to the canvas, so callers
 * may place lines partly outside it. Nothing is kept between calls.
 */
#include "frames/studio_frames.h"

#include <algorithm>
#include <cmath>

#include "format/rgb_header.h"
#include "io/filled_text.h"
#include "pc/host/monitor_colors.h"
#include "render/area_average.h"
#include "render/srgb.h"

namespace retroview {
namespace {

constexpr uint32_t kLetterColor = 0xFFFFFF;
constexpr uint32_t kFailureColor = 0xFF8080;

// Terminus, bold, from the desktop's bitmap font package: clear at small
// sizes, with g, p and 9, P well apart.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/X11/misc/ter-u16b_iso-8859-1.pcf.gz",
    "/usr/share/fonts/X11/misc/ter-u24b_iso-8859-1.pcf.gz",
    "/usr/share/fonts/X11/misc/ter-u32b_iso-8859-1.pcf.gz",
};

// Rounds down to a multiple of 4, so that three quarters of a tile's width is a whole number: 150
// becomes 148, and 148 * 3 / 4 is 111. A negative size, from a window too small for its gaps and
// labels, becomes 0.
int Floor4(int n) { return n <= 0 ? 0 : n / 4 * 4; }

// The text cut to what fits in `width` pixels.
std::string_view Fitted(std::string_view text, const BitmapFont& font, int width) {
  // A negative width counts as no room at all; without the max the cast to size_t would turn it
  // into a huge count.
  const auto fit = static_cast<size_t>(std::max(width / font.cell_width, 0));
  return text.substr(0, std::min(text.size(), fit));
}

void DrawCentred(Canvas& canvas, const BitmapFont& font, int left, int width, int y, std::string_view text,
                 uint32_t color) {
  // Cut before centring, so that the offset comes from what is really drawn and the line stays
  // inside its strip.
  const std::string_view shown = Fitted(text, font, width);
  DrawLine(canvas, font, left + (width - static_cast<int>(shown.size()) * font.cell_width) / 2, y, shown, color);
}

// The text as it fits in `columns` characters: whole, or cut after the last
// whole word (or part of a word before a hyphen or a slash) that leaves room
// for "...", within the first word where even that does not fit; so that a
// label never ends mid-word unmarked.
std::string Abridged(std::string_view text, size_t columns) {
  if (text.size() <= columns) return std::string(text);
  constexpr std::string_view kDots = "...";
  // With three columns or fewer there is no room for a letter beside the dots, so the dots
  // themselves are cut; this also keeps the subtraction below from wrapping round.
  if (columns <= kDots.size()) return std::string(kDots.substr(0, columns));
  const size_t room = columns - kDots.size();
  size_t cut = room;
  // Starts at `room` itself, not one before it, because a break right after the last character
  // that fits leaves a whole word. "click to see it whole" in 18 columns has room 15, text[15] is
  // a space, and the result is "click to see it...", exactly 18 long. If no break is found, cut
  // stays at room and the first word is split.
  for (size_t at = room; at > 0; --at)
    if (text[at] == ' ' || text[at] == '-' || text[at] == '/') {
      cut = at;
      break;
    }
  // The break character itself is left out; the loop below then drops spaces, commas and slashes
  // that would stand before the dots.
  std::string_view kept = text.substr(0, cut);
  while (!kept.empty() && (kept.back() == ' ' || kept.back() == ',' || kept.back() == '/')) kept.remove_suffix(1);
  return std::string(kept).append(kDots);
}

}  // namespace

BitmapFont OwnLetters() {
  BitmapFont font;
  font.cell_width = 2 * kCellWidth;
  font.cell_height = 2 * kCellHeight;
  // The glyph table starts at the space, so a character's index is its code less that of ' '; the
  // loop covers printable ASCII.
  for (char c = ' '; c <= '~'; ++c) {
    std::vector<uint8_t>& cell = font.glyphs[static_cast<size_t>(c - ' ')];
    cell.assign(static_cast<size_t>(font.cell_width * font.cell_height), 0);
    const GlyphRows& rows = GlyphOf(c);
    for (int y = 0; y < font.cell_height; ++y)
      for (int x = 0; x < font.cell_width; ++x) {
        // Halving the cell coordinates makes each glyph dot a 2x2 block. The cell is larger than
        // the glyph, and the part beyond it stays 0 as the spacing between letters and lines.
        const int gx = x / 2, gy = y / 2;
        // The leftmost dot of a row is its highest used bit, hence the shift counted down from
        // kGlyphWidth - 1.
        if (gx < kGlyphWidth && gy < kGlyphHeight && ((rows[static_cast<size_t>(gy)] >> (kGlyphWidth - 1 - gx)) & 1))
          cell[static_cast<size_t>(y * font.cell_width + x)] = 1;
      }
  }
  return font;
}

StudioFonts LoadStudioFonts() {
  StudioFonts fonts;
  for (const char* path : kFontFiles)
    if (std::optional<BitmapFont> font = ReadPcfFont(path); font && font->cell_height >= 16 && font->cell_width >= 8)
      fonts.sizes.push_back(std::move(*font));
  // Keeps the list from being empty: Smallest() takes its front, and MessageOverlay subtracts 1
  // from its size.
  if (fonts.sizes.empty()) fonts.sizes.push_back(OwnLetters());
  // The other functions rely on this order: PlanSheet walks from the back to try large letters
  // first, and the pages keep the last size that fits as the largest.
  std::sort(fonts.sizes.begin(), fonts.sizes.end(),
            [](const BitmapFont& a, const BitmapFont& b) { return a.cell_height < b.cell_height; });
  return fonts;
}

void DrawLine(Canvas& canvas, const BitmapFont& font, int x, int y, std::string_view text, uint32_t color) {
  for (size_t i = 0; i < text.size(); ++i) {
    const int cell_x = x + static_cast<int>(i) * font.cell_width;
    for (int row = 0; row < font.cell_height; ++row) {
      const int py = y + row;
      // Clipping is done pixel by pixel, so a line that starts above or left of the canvas still
      // shows the part that falls inside.
      if (py < 0 || py >= canvas.height) continue;
      for (int column = 0; column < font.cell_width; ++column) {
        const int px = cell_x + column;
        if (px >= 0 && px < canvas.width && font.Lit(text[i], column, row)) canvas.at(px, py) = color;
      }
    }
  }
}

SheetGeometry PlanSheet(int width, int height, int tiles, const StudioFonts& fonts) {
  SheetGeometry best;
  best.tiles = tiles;
  // Also guards the divisions below; the geometry returned has no columns and no tile width, which
  // the other sheet functions take as nothing to show.
  if (tiles <= 0 || fonts.sizes.empty()) return best;
  const int gap = SheetGeometry::kGap;
  // Goes from the largest font to the smallest, counting down with the test before the decrement
  // because f is unsigned. Each font needs its own plan, as its label height takes room from the
  // tiles.
  for (size_t f = fonts.sizes.size(); f-- > 0;) {
    SheetGeometry plan;
    plan.tiles = tiles;
    plan.font = f;
    plan.label_height = 2 * fonts.sizes[f].cell_height + 6;
    for (int columns = 1; columns <= tiles; ++columns) {
      // Rounded up, so that a last row only partly filled still gets its height: 8 tiles in 3
      // columns need 3 rows.
      const int rows = (tiles + columns - 1) / columns;
      // The gaps counted include one at either edge of the window. For 640x480, 8 tiles and a cell
      // 16 high (labels of 38), 3 columns give 202 by width and (149 - 38) * 4 / 3 = 148 by
      // height, so 148; 4 columns give 150 by width, rounded to 148 as well.
      const int by_width = (width - gap * (columns + 1)) / columns;
      const int by_height = ((height - gap * (rows + 1)) / rows - plan.label_height) * 4 / 3;
      const int tile_width = Floor4(std::min(by_width, by_height));
      // Strictly greater, so in that example the 3 columns tried first are kept. A width of 0 is
      // never taken, which leaves columns at 0 when nothing fits.
      if (tile_width > plan.tile_width) {
        plan.tile_width = tile_width;
        plan.columns = columns;
        plan.rows = rows;
      }
    }
    plan.tile_height = plan.tile_width * 3 / 4;
    // Stored before the test, so that when no font passes it the smallest font's plan, the last
    // one made, remains.
    best = plan;
    if (fonts.sizes[f].cell_height * 12 <= plan.tile_height) break;
  }
  // The grid sums below would be meaningless without columns.
  if (best.tile_width == 0) return best;
  // Only the gaps between tiles count here, so the outer margins come from centring: 3 tiles of
  // 148 and 2 gaps make 460, which puts left at 90 in a window 640 wide.
  const int grid_width = best.columns * best.tile_width + (best.columns - 1) * gap;
  const int grid_height = best.rows * (best.tile_height + best.label_height) + (best.rows - 1) * gap;
  best.left = (width - grid_width) / 2;
  best.top = (height - grid_height) / 2;
  return best;
}

TileRect SheetTile(const SheetGeometry& sheet, int index) {
  // Avoids dividing by zero for a sheet that did not fit. The empty rectangle contains no point,
  // so SheetTileAt then answers -1.
  if (sheet.columns == 0) return {};
  const int column = index % sheet.columns, row = index / sheet.columns;
  return {sheet.left + column * (sheet.tile_width + SheetGeometry::kGap),
          sheet.top + row * (sheet.tile_height + sheet.label_height + SheetGeometry::kGap), sheet.tile_width,
          sheet.tile_height};
}

// Asks SheetTile for each tile in turn instead of inverting the grid arithmetic, so the gaps and
// the unfilled end of the last row are misses without special cases.
int SheetTileAt(const SheetGeometry& sheet, int x, int y) {
  for (int i = 0; i < sheet.tiles; ++i) {
    const TileRect tile = SheetTile(sheet, i);
    if (x >= tile.x && x < tile.x + tile.width && y >= tile.y && y < tile.y + tile.height + sheet.label_height)
      return i;
  }
  return -1;
}

Canvas ScreenColors(const VideoAdapter& screen, MonitorTint tint) {
  const std::array<uint32_t, 256> colors = MonitorColors(screen, tint);
  Canvas canvas = MakeCanvas(screen.width_px, screen.height_px);
  // Canvas pixels and video memory are walked by the same index, so the adapter's memory must hold
  // at least width_px * height_px entries.
  for (size_t i = 0; i < canvas.rgb.size(); ++i) canvas.rgb[i] = colors[screen.memory[i]];
  return canvas;
}

// Works in two passes, each averaging along one axis, which costs far less than summing a whole
// rectangle of the picture for every pixel.
void AreaAverageInto(Canvas& canvas, const Canvas& picture, const TileRect& rect) {
  if (picture.width == 0 || picture.height == 0 || rect.width <= 0 || rect.height <= 0) return;
  // Averages are taken of light, not of the stored sRGB values: half black and half white comes
  // out near 188, where averaging the bytes would give 128 and look too dark. The table decodes
  // each of the 256 byte values once.
  std::array<double, 256> linear{};
  for (int v = 0; v < 256; ++v) linear[static_cast<size_t>(v)] = SrgbDecode(v / 255.0);
  const std::vector<AreaTaps> across = PlanAreaAverage(picture.width, rect.width);
  const std::vector<AreaTaps> down = PlanAreaAverage(picture.height, rect.height);
  // Across first, every picture row; then down.
  std::vector<double> rows(static_cast<size_t>(picture.height) * static_cast<size_t>(rect.width) * 3);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < rect.width; ++x) {
      const AreaTaps& taps = across[static_cast<size_t>(x)];
      // The intermediate picture has the source's height and the target's width, three doubles a
      // pixel, and starts at zero so that the taps can be added up in place.
      double* sum = &rows[(static_cast<size_t>(y) * static_cast<size_t>(rect.width) + static_cast<size_t>(x)) * 3];
      for (size_t k = 0; k < taps.weights.size(); ++k) {
        const uint32_t rgb = picture.at(taps.first + static_cast<int>(k), y);
        for (int c = 0; c < 3; ++c) sum[c] += taps.shares[k] * linear[(rgb >> (16 - 8 * c)) & 0xFF];
      }
    }
  for (int y = 0; y < rect.height; ++y) {
    const AreaTaps& taps = down[static_cast<size_t>(y)];
    for (int x = 0; x < rect.width; ++x) {
      double sum[3] = {0, 0, 0};
      for (size_t k = 0; k < taps.weights.size(); ++k) {
        // The same column x in successive rows of the intermediate picture, from the first source
        // row this target row covers.
        const double* in = &rows[(static_cast<size_t>(taps.first) + k) * static_cast<size_t>(rect.width) * 3 +
                                 static_cast<size_t>(x) * 3];
        for (int c = 0; c < 3; ++c) sum[c] += taps.shares[k] * in[c];
      }
      const int cx = rect.x + x, cy = rect.y + y;
      // The rectangle may reach past the canvas; those pixels are dropped, and the scale of the
      // rest does not change.
      if (cx < 0 || cy < 0 || cx >= canvas.width || cy >= canvas.height) continue;
      canvas.at(cx, cy) =
          uint32_t{SrgbByteOfLinear(sum[0])} << 16 | uint32_t{SrgbByteOfLinear(sum[1])} << 8 | SrgbByteOfLinear(sum[2]);
    }
  }
}

std::array<std::string, 2> SheetLabel(size_t tile, int tile_width, const BitmapFont& font) {
  std::string first = "original", second = "click to see it whole";
  // Tiles past the end of the mode table keep the words for the original.
  if (tile < kModes.size()) {
    first = std::string(1, kModes[tile].studio_key) + " " + std::string(kModes[tile].name);
    second = std::string(kModes[tile].looks);
  }
  const auto columns = static_cast<size_t>(std::max(tile_width / font.cell_width, 0));
  return {Abridged(first, columns), Abridged(second, columns)};
}

Canvas ContactSheet(const SheetGeometry& sheet, std::span<const SheetTileContent> tiles, const StudioFonts& fonts,
                    int width, int height) {
  Canvas canvas = MakeCanvas(width, height);
  if (sheet.tile_width == 0) return canvas;
  // The index was chosen by PlanSheet, so `fonts` must be the same list that the sheet was planned
  // with.
  const BitmapFont& font = fonts.sizes[sheet.font];
  for (int i = 0; i < sheet.tiles; ++i) {
    const TileRect tile = SheetTile(sheet, i);
    // There may be fewer contents than tiles; a tile without one gets only its label.
    const SheetTileContent* content = static_cast<size_t>(i) < tiles.size() ? &tiles[static_cast<size_t>(i)] : nullptr;
    if (content != nullptr && content->picture) {
      AreaAverageInto(canvas, *content->picture, tile);
    } else if (content != nullptr) {
      // Why the picture cannot be shown, in the tile, as much as fits.
      const auto columns = static_cast<size_t>(std::max(tile.width / font.cell_width - 1, 1));
      std::vector<std::string> lines = {"cannot be shown:"};
      for (const std::string& line : WrappedLines(content->failure, columns)) lines.push_back(line);
      const int most = std::max(tile.height / font.cell_height, 1);
      // Cuts from the end, so the heading stays and the text does not run down into the label.
      if (static_cast<int>(lines.size()) > most) lines.resize(static_cast<size_t>(most));
      int y = tile.y + (tile.height - static_cast<int>(lines.size()) * font.cell_height) / 2;
      for (const std::string& line : lines) {
        DrawCentred(canvas, font, tile.x, tile.width, y, line, kFailureColor);
        y += font.cell_height;
      }
    }
    const std::array<std::string, 2> label = SheetLabel(static_cast<size_t>(i), tile.width, font);
    // The label uses 3 pixels above, two cells and 2 pixels between them, which fits in the 2 *
    // cell_height + 6 that PlanSheet set aside.
    const int label_top = tile.y + tile.height + 3;
    DrawCentred(canvas, font, tile.x, tile.width, label_top, label[0], kLetterColor);
    DrawCentred(canvas, font, tile.x, tile.width, label_top + font.cell_height + 2, label[1], kLetterColor);
  }
  return canvas;
}

Canvas OriginalCanvas(const std::vector<uint8_t>& rgb_file, int width_px, int height_px) {
  Canvas canvas = MakeCanvas(width_px, height_px);
  const std::optional<RgbHeader> header = RgbFileHeader(rgb_file);
  if (!header) return canvas;
  // The true width of the file's picture is kept apart from the screen's, because it is needed to
  // find where each row starts even when the row is cut at the screen's edge.
  const int width = std::max<int>(header->width_px, 0), height = std::max<int>(header->height_px, 0);
  for (int y = 0; y < std::min(height, height_px); ++y)
    for (int x = 0; x < std::min(width, width_px); ++x) {
      const size_t at = RgbPixelAt(width, x, y);
      // A file shorter than its header states gives the pixels it has; the rest stay as MakeCanvas
      // left them.
      if (at + 2 >= rgb_file.size()) return canvas;
      canvas.at(x, y) = uint32_t{rgb_file[at]} << 16 | uint32_t{rgb_file[at + 1]} << 8 | rgb_file[at + 2];
    }
  return canvas;
}

Canvas ScreenCanvas(const VideoAdapter& screen, MonitorTint tint, int width, int height) {
  Canvas canvas = MakeCanvas(width, height);
  const std::array<uint32_t, 256> colors = MonitorColors(screen, tint);
  // The largest 4:3 rectangle, centred.
  int w = width, h = height;
  // Compares width / height with 4 / 3 by cross-multiplying, in 64 bits so that it cannot
  // overflow. A 1920x1080 window is too wide, so w becomes 1440 and left 240.
  if (int64_t{w} * 3 > int64_t{h} * 4)
    w = h * 4 / 3;
  else
    h = w * 3 / 4;
  const int left = (width - w) / 2, top = (height - h) / 2;
  for (int y = 0; y < h; ++y) {
    const int sy = static_cast<int>((int64_t{2 * y + 1} * screen.height_px) / (2 * h));
    for (int x = 0; x < w; ++x) {
      const int sx = static_cast<int>((int64_t{2 * x + 1} * screen.width_px) / (2 * w));
      canvas.at(left + x, top + y) =
          colors[screen
                     .memory[static_cast<size_t>(sy) * static_cast<size_t>(screen.width_px) + static_cast<size_t>(sx)]];
    }
  }
  return canvas;
}

Canvas MessageCanvas(const std::vector<std::string>& given_lines, const StudioFonts& fonts, int width, int height) {
  Canvas canvas = MakeCanvas(width, height);
  // The largest letters in which the longest line fits; where even the
  // smallest are too large, the lines wrapped at words.
  size_t longest = 1;
  // Starting from 1 keeps the width test meaningful when there are no lines or only empty ones.
  for (const std::string& line : given_lines) longest = std::max(longest, line.size());
  // The loop has no break: with sizes ascending, the last one that fits wins. For 40 characters in
  // 640 pixels the limit is 576, so of cells 8, 12 and 16 wide the 12 is taken (480).
  const BitmapFont* font = &fonts.Smallest();
  for (const BitmapFont& size : fonts.sizes)
    if (static_cast<int>(longest) * size.cell_width <= width * 9 / 10) font = &size;
  const auto columns = static_cast<size_t>(std::max(width * 9 / 10 / font->cell_width, 1));
  std::vector<std::string> lines;
  // Empty lines are passed on by hand, so that blank lines in the page keep their height.
  for (const std::string& line : given_lines)
    if (line.empty())
      lines.emplace_back();
    else
      for (std::string& part : WrappedLines(line, columns)) lines.push_back(std::move(part));
  const int line_height = font->cell_height * 3 / 2;
  // Counted after wrapping, so that the block as drawn is centred. With too many lines y is
  // negative, and DrawLine clips both ends.
  int y = (height - static_cast<int>(lines.size()) * line_height) / 2;
  for (const std::string& line : lines) {
    DrawCentred(canvas, *font, 0, width, y, line, kLetterColor);
    y += line_height;
  }
  return canvas;
}

void DrawKeyHelp(Canvas& canvas, const StudioFonts& fonts, const std::vector<std::string>& lines) {
  size_t longest = 1;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // Unlike MessageCanvas, both directions must fit, and nothing is wrapped: when even the smallest
  // size is too large, it is used and clipped.
  const BitmapFont* font = &fonts.Smallest();
  for (const BitmapFont& size : fonts.sizes)
    if (static_cast<int>(longest) * size.cell_width <= canvas.width * 8 / 10 &&
        static_cast<int>(lines.size()) * size.cell_height * 3 / 2 <= canvas.height * 8 / 10)
      font = &size;
  // The shift moves the low two bits of one channel into the top of the next; the mask clears
  // them, so 0xFFFFFF becomes 0x3F3F3F. This must come before the text, which would be dimmed too.
  for (uint32_t& pixel : canvas.rgb) pixel = (pixel >> 2) & 0x3F3F3F;  // a quarter as bright
  const int line_height = font->cell_height * 3 / 2;
  // One left edge for all lines, set by the longest, keeps columns within the lines aligned.
  // Holding it at 0 or more keeps the start of the text visible when it does not fit.
  const int left = std::max(0, (canvas.width - static_cast<int>(longest) * font->cell_width) / 2);
  int y = std::max(0, (canvas.height - static_cast<int>(lines.size()) * line_height) / 2);
  for (const std::string& line : lines) {
    DrawLine(canvas, *font, left, y, line, kLetterColor);
    y += line_height;
  }
}

Canvas MessageOverlay(const std::string& text, const StudioFonts& fonts, int window_width) {
  // The middle size, or the smallest where the window is narrow; a message
  // longer than a line is wrapped at words, never cut.
  const BitmapFont* font = &fonts.sizes[std::min<size_t>(1, fonts.sizes.size() - 1)];
  // Twice the cell height is four paddings, the same allowance as in the columns below, so the
  // middle size stays only if the message fits on one line.
  if (static_cast<int>(text.size()) * font->cell_width > window_width - 2 * font->cell_height) font = &fonts.Smallest();
  // Computed after the font is settled, since the padding follows its cell.
  const int padding = font->cell_height / 2;
  const auto columns = static_cast<size_t>(std::max((window_width - 4 * padding) / font->cell_width, 1));
  const std::vector<std::string> lines = WrappedLines(text, columns);
  size_t longest = 1;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // The box hugs the wrapped text, not the window, and is at least one cell large even for an
  // empty message. The top byte, 0xC0, is an alpha of about three quarters.
  Canvas overlay =
      MakeCanvas(static_cast<int>(longest) * font->cell_width + 2 * padding,
                 static_cast<int>(std::max<size_t>(lines.size(), 1)) * font->cell_height + 2 * padding, 0xC0000000u);
  // The letters get an alpha of 0xFF; kLetterColor alone has 0 there and would count as fully
  // transparent.
  for (size_t i = 0; i < lines.size(); ++i)
    DrawLine(overlay, *font, padding, padding + static_cast<int>(i) * font->cell_height, lines[i],
             0xFF000000u | kLetterColor);
  return overlay;
}

}  // namespace retroview
