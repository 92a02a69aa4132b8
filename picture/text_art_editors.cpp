// The text-art files of three drawing programs of the time: Artworx's ADF
// and iCE Draw's IDF, which carry their own font and palette, and
// TundraDraw's, whose cells each carry colours of 24 bits.

#include <algorithm>
#include <map>
#include <string>

#include "picture/picture.h"
#include "picture/text_art_cells.h"
#include "render/palette/color_space.h"

namespace retroview::text_art_detail {
namespace {

constexpr size_t kFontBytes = 256 * 16;  // 256 glyphs of 16 rows

GlyphFont FontAt(std::span<const uint8_t> data, size_t at) {
  return GlyphFont{16, std::vector<uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(at),
                                            data.begin() + static_cast<std::ptrdiff_t>(at + kFontBytes))};
}

int32_t Big32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<int32_t>(uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
                              bytes[at + 3]);
}

// The one of the sixteen colours nearest to a colour of 24 bits, in Oklab
// (where distances follow what the eye sees); a tie goes to the lower number.
class NearestTextColor {
 public:
  explicit NearestTextColor(const std::array<uint32_t, 16>& colors) {
    for (size_t c = 0; c < 16; ++c) labs_[c] = LabOf(colors[c]);
  }
  uint8_t operator()(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    if (const auto known = known_.find(rgb); known != known_.end()) return known->second;
    const Lab lab = LabOf(rgb);
    uint8_t best = 0;
    for (uint8_t c = 1; c < 16; ++c)
      if (SquaredDistance(lab, labs_[c]) < SquaredDistance(lab, labs_[best])) best = c;
    known_.emplace(rgb, best);
    return best;
  }

 private:
  static Lab LabOf(uint32_t rgb) {
    const uint8_t bytes[3] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                              static_cast<uint8_t>(rgb)};
    return OklabOf(LinearOf(bytes));
  }
  std::array<Lab, 16> labs_{};
  std::map<uint32_t, uint8_t> known_;
};

}  // namespace

bool IsIceDraw(std::span<const uint8_t> start) {
  return start.size() >= 4 && start[0] == 0x04 && start[1] == '1' && start[2] == '.' && start[3] >= '0' &&
         start[3] <= '9';
}

bool IsTundraDraw(std::span<const uint8_t> start) {
  return start.size() >= 9 && start[0] == 24 && std::equal(start.begin() + 1, start.begin() + 9, "TUNDRA24");
}

// A version byte (1), the 64 colours of the EGA as 6-bit levels, from which
// the sixteen text colours are those the EGA's palette registers pick after
// a mode set; the font, 16 rows a glyph; then the cells, 80 a row.
void DecodeArtworx(std::span<const uint8_t> data, TextArt& art, Cells& out) {
  constexpr size_t kPaletteBytes = 64 * 3;
  constexpr std::array<uint8_t, 16> kRegisters = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  if (data.empty()) throw PictureError("is an Artworx ADF file of no bytes");
  if (data[0] != 1)
    throw PictureError("is not an Artworx ADF file: its version byte is " + std::to_string(data[0]) + ", not 1");
  if (data.size() < 1 + kPaletteBytes) throw PictureError("is not a whole Artworx ADF file: its palette is cut short");
  if (data.size() < 1 + kPaletteBytes + kFontBytes)
    throw PictureError("is not a whole Artworx ADF file: its font is cut short");
  for (size_t c = 0; c < 16; ++c) art.colors[c] = SixBitRgb(&data[1 + 3 * size_t{kRegisters[c]}]);
  art.font = FontAt(data, 1 + kPaletteBytes);
  art.look.bright_background = true;
  PutPairs(data.subspan(1 + kPaletteBytes + kFontBytes), out);
}

// A header of twelve bytes (04h "1.4", then the first and last column and
// row, 16 bits each), the cells with runs of one cell compressed (the pair
// 01h 00h, a count of 16 bits, then the cell), and at the file's end the
// font, 16 rows a glyph, and the sixteen colours as 6-bit levels.
void DecodeIceDraw(std::span<const uint8_t> data, TextArt& art, Cells& out) {
  constexpr size_t kHeaderBytes = 12, kPaletteBytes = 16 * 3;
  if (data.size() < kHeaderBytes) throw PictureError("is not a whole iCE Draw file: its header is cut short");
  const int first_column = Little16(data, 4), last_column = Little16(data, 8);
  if (last_column < first_column)
    throw PictureError("is an iCE Draw file whose last column (" + std::to_string(last_column) +
                       ") comes before its first (" + std::to_string(first_column) + ")");
  const int columns = last_column + 1;
  if (columns > kMaxTextArtColumns)
    throw PictureError("is an iCE Draw file " + std::to_string(columns) + " columns wide; at most " +
                       std::to_string(kMaxTextArtColumns) + " are read");
  if (data.size() < kHeaderBytes + kFontBytes + kPaletteBytes)
    throw PictureError("is not a whole iCE Draw file: its font and palette are cut short");
  const size_t cells_end = data.size() - kFontBytes - kPaletteBytes;
  art.font = FontAt(data, cells_end);
  for (size_t c = 0; c < 16; ++c) art.colors[c] = SixBitRgb(&data[cells_end + kFontBytes + 3 * c]);
  art.look.bright_background = true;
  out.columns = columns;
  size_t done = 0;
  const size_t most = static_cast<size_t>(kMaxTextArtRows) * static_cast<size_t>(columns);
  const auto put = [&](TextCell cell) {
    out.Put(static_cast<int>(done % static_cast<size_t>(columns)),
            static_cast<int>(done / static_cast<size_t>(columns)), cell);
    ++done;
  };
  for (size_t at = kHeaderBytes; at + 1 < cells_end && done < most;) {
    if (data[at] == 0x01 && data[at + 1] == 0x00) {
      if (at + 6 > cells_end) break;  // a run cut short by the font: no cells
      const size_t count = std::min<size_t>(Little16(data, at + 2), most - done);
      for (size_t i = 0; i < count; ++i) put(TextCell{data[at + 4], data[at + 5]});
      at += 6;
    } else {
      put(TextCell{data[at], data[at + 1]});
      at += 2;
    }
  }
}

// The signature (18h "TUNDRA24"), then a stream of bytes: 1 moves the
// cursor (the row, then the column, 32 bits each, high byte first); 2, 4
// and 6 are a character drawn in a new foreground, background or both (the
// character, then each colour as 32 bits, 00RRGGBBh); any other byte is a
// character drawn in the colours of before. The cursor goes on a column a
// character, to the next row past the last.
void DecodeTundraDraw(std::span<const uint8_t> data, TextArt& art, Cells& out) {
  if (!IsTundraDraw(data)) throw PictureError("is not a TundraDraw file: it does not begin with TUNDRA24");
  NearestTextColor nearest(art.colors);
  uint8_t foreground = 7, background = 0;
  int x = 0, y = 0;
  const int columns = out.columns;
  for (size_t at = 9; at < data.size();) {
    const uint8_t command = data[at];
    if (command == 1) {
      if (at + 9 > data.size()) break;  // a move cut short by the file's end
      y = std::clamp(Big32(data, at + 1), 0, kMaxTextArtRows);
      x = std::clamp(Big32(data, at + 5), 0, columns - 1);
      at += 9;
      continue;
    }
    uint8_t character = command;
    if (command == 2 || command == 4 || command == 6) {
      const size_t colors = command == 6 ? 2 : 1;
      if (at + 2 + 4 * colors > data.size()) break;  // a cell cut short by the file's end
      character = data[at + 1];
      size_t from = at + 2;
      if (command & 2) foreground = nearest(static_cast<uint32_t>(Big32(data, from))), from += 4;
      if (command & 4) background = nearest(static_cast<uint32_t>(Big32(data, from)));
      at += 2 + 4 * colors;
    } else {
      ++at;
    }
    out.Put(x, y, TextCell{character, static_cast<uint8_t>(background << 4 | foreground)});
    if (++x == columns) x = 0, y = std::min(y + 1, kMaxTextArtRows);
  }
  art.look.bright_background = true;
}

}  // namespace retroview::text_art_detail
