/*
 * Recognises text art and turns it into a screen of character cells. A kind is chosen from
 * signature, SAUCE record or file name; decoding then cuts the record off the data, lets one
 * decoder fill the cells (and, for some kinds, the font and colours), and last applies what the
 * record says of the look. Decoders share the Cells grid, which grows as rows are reached and
 * refuses rows past the limit. A caller may afterwards keep only some rows of the finished screen.
 */
#include "picture/text_art.h"

#include <algorithm>

#include "picture/picture.h"
#include "picture/text_art_cells.h"

namespace retroview {
namespace {

using text_art_detail::Cells;
using text_art_detail::DecodeArtworx;
using text_art_detail::DecodeIceDraw;
using text_art_detail::DecodeTundraDraw;
using text_art_detail::Little16;

// The caller must make sure that `at + size` lies within `bytes`. Only padding at the end is
// dropped; leading spaces stay.
std::string Field(std::span<const uint8_t> bytes, size_t at, size_t size) {
  std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// Only the name is folded to lower case, so `extension` must be given in lower case. A name that
// is nothing but the extension does not match.
bool EndsWithExtension(std::string_view name, std::string_view extension) {
  if (name.size() <= extension.size()) return false;
  const std::string_view end = name.substr(name.size() - extension.size());
  return std::equal(end.begin(), end.end(), extension.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
}

bool IsXbin(std::span<const uint8_t> start) {
  return start.size() >= 5 && std::equal(start.begin(), start.begin() + 5, "XBIN\x1A");
}

// The sixteen text colours as the adapters' monitors showed them: a third
// of each channel for the intensity, two thirds for the colour, colour 6
// brown.
std::array<uint32_t, 16> TextColors() {
  std::array<uint32_t, 16> colors{};
  // Colour 6 gives AA5500 rather than AAAA00; its bright partner 14 stays the plain sum, FFFF55.
  for (uint32_t c = 0; c < 16; ++c) {
    const uint32_t i = (c >> 3) & 1;
    const uint32_t red = 0xAA * ((c >> 2) & 1) + 0x55 * i;
    const uint32_t green = c == 6 ? 0x55 : 0xAA * ((c >> 1) & 1) + 0x55 * i;
    const uint32_t blue = 0xAA * (c & 1) + 0x55 * i;
    colors[c] = red << 16 | green << 8 | blue;
  }
  return colors;
}

// The file's data: before its SAUCE record (and the comments before that).
std::span<const uint8_t> DataOf(std::span<const uint8_t> file, const std::optional<SauceRecord>& sauce) {
  // `sauce` must have been read from this same file, which is what guarantees the 128 bytes
  // subtracted below.
  if (!sauce) return file;
  size_t end = file.size() - kSauceBytes;
  // A five-letter tag and 64 bytes a line: two lines take 133 bytes. They are cut only where the
  // tag really stands there, so a wrong count costs no art.
  const size_t comments = 5 + 64 * size_t{sauce->comment_lines};
  if (sauce->comment_lines > 0 && end >= comments && Field(file, end - comments, 5) == "COMNT") end -= comments;
  // The end-of-file mark that comes before the record.
  if (end > 0 && file[end - 1] == 0x1A) --end;
  return file.first(end);
}

// Widths past the limit are narrowed here, not refused as an XBin's is.
int ColumnsOf(const std::optional<SauceRecord>& sauce, int fallback) {
  if (!sauce || sauce->type_info_1 == 0) return fallback;
  return std::min<int>(sauce->type_info_1, kMaxTextArtColumns);
}

// The ANSI colour number (red 1, green 2, blue 4) as the PC's (blue 1,
// green 2, red 4).
constexpr uint8_t PcColor(int ansi) { return static_cast<uint8_t>(((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2)); }

// The subset of ANSI.SYS that art used: colours, the cursor's moves, saves
// and restores, clears. Anything else in an escape is passed over; an
// escape the file ends within is dropped; counts and moves are held to the
// screen.
Cells DecodeAnsi(std::span<const uint8_t> data, int columns) {
  Cells out(columns);
  int x = 0, y = 0, saved_x = 0, saved_y = 0;
  int foreground = 7, background = 0;
  bool bold = false, blink = false;
  // Bold red on blue is ANSI 1 on 4, PC 4 on 1: 4 | 8 | 10h = 1Ch.
  const auto attribute = [&] {
    return static_cast<uint8_t>(PcColor(foreground) | (bold ? 8 : 0) | PcColor(background) << 4 | (blink ? 0x80 : 0));
  };
  // y may come to rest one past the last row. Characters are dropped there, but a later move up
  // can bring the cursor back.
  const auto down = [&](int by) { y = std::min(y + by, kMaxTextArtRows); };
  for (size_t at = 0; at < data.size(); ++at) {
    const uint8_t c = data[at];
    if (c == 0x1A) break;
    if (c == '\r') {
      x = 0;
    } else if (c == '\n') {
      x = 0;
      down(1);
    } else if (c == '\t') {
      // Stops are every 8 columns: from 5 to 8, from 8 to 16, and from 77 of 80 to the last
      // column, 79, instead of 80.
      x = std::min((x / 8 + 1) * 8, columns - 1);
    } else if (c == 0x1B) {
      // Without a bracket only the escape byte is dropped; the byte after it is read as usual.
      if (at + 1 >= data.size() || data[at + 1] != '[') continue;
      at += 2;
      // Starts with one zero, so params[0] exists even for an escape without numbers.
      std::vector<int> params{0};
      bool given = false;
      while (at < data.size() && data[at] >= 0x30 && data[at] <= 0x3F) {
        const uint8_t p = data[at++];
        if (p >= '0' && p <= '9') {
          // The cap keeps the next digit, and the moves added to x and y, from overflowing an int.
          params.back() = std::min(params.back() * 10 + (p - '0'), 99999);
          given = true;
        } else if (p == ';' && params.size() < 16) {
          params.push_back(0);
        }
      }
      if (at >= data.size()) break;
      const uint8_t final_byte = data[at];
      // A missing or zero count moves by one.
      const int count = std::max(params[0], 1);
      switch (final_byte) {
        case 'A':
          y = std::max(y - count, 0);
          break;
        case 'B':
          down(count);
          break;
        case 'C':
          x = std::min(x + count, columns - 1);
          break;
        case 'D':
          x = std::max(x - count, 0);
          break;
        case 'H':
        case 'f':
          // The file counts rows and columns from 1, row first: "5;10" is y 4, x 9, and no numbers
          // at all is the top left corner.
          y = std::clamp(params[0], 1, kMaxTextArtRows) - 1;
          x = std::clamp(params.size() > 1 ? params[1] : 1, 1, columns) - 1;
          break;
        case 's':
          // Nothing saved yet means 0, 0, so a restore without a save goes to the top left.
          saved_x = x, saved_y = y;
          break;
        case 'u':
          x = saved_x, y = saved_y;
          break;
        case 'J':
          if (params[0] == 2) {
            out.rows = 0;
            // Rows and cells are emptied together, since Reach sizes the cells from the row count.
            // The colours in force stay.
            out.cells.clear();
            x = y = 0;
          }
          break;
        case 'K':
          // Blanks from the cursor to the row's end in grey on black, whatever colours are set.
          // Reach is asked first so that nothing is put past the row limit.
          if (y < out.rows || out.Reach(y))
            for (int column = x; column < columns; ++column) out.Put(column, y, TextCell{0x20, 0x07});
          break;
        case 'm':
          if (!given && params.size() == 1) params[0] = 0;
          // Taken in order, so "0;1;31" resets and then sets bold red. An empty parameter is a
          // zero and resets too.
          for (const int p : params) {
            if (p == 0) foreground = 7, background = 0, bold = blink = false;
            if (p == 1) bold = true;
            if (p == 5) blink = true;
            if (p >= 30 && p <= 37) foreground = p - 30;
            if (p >= 40 && p <= 47) background = p - 40;
          }
          break;
        default:
          break;
      }
      // The loop's own step then lands on this byte again, so a line feed that breaks off an
      // escape still moves the cursor.
      if (final_byte < 0x40 || final_byte > 0x7E) --at;  // no final byte: the escape ends before it
    } else {
      if (y >= kMaxTextArtRows) continue;
      out.Put(x, y, TextCell{c, attribute()});
      // Wraps at once after the last column, so a line break following a full row leaves an empty
      // row.
      if (++x == columns) {
        x = 0;
        down(1);
      }
    }
  }
  return out;
}

Cells DecodeBinaryText(std::span<const uint8_t> data, int columns) {
  Cells out(columns);
  text_art_detail::PutPairs(data, out);
  return out;
}

// Reads the 11-byte header, then the parts its flags announce, in file order: palette (01h), font
// (02h), cells, packed in runs where 04h is set. `at` moves past only the parts present, so their
// order here must not change. The caller has checked the signature.
void DecodeXbin(std::span<const uint8_t> data, TextArt& art, Cells& out) {
  if (data.size() < 11) throw PictureError("is not a whole XBin file: its header is cut short");
  const int width = Little16(data, 5), height = Little16(data, 7);
  const int font_height = data[9];
  const uint8_t flags = data[10];
  if (width == 0 || height == 0) throw PictureError("is an XBin file of no cells");
  if (width > kMaxTextArtColumns)
    throw PictureError("is an XBin file " + std::to_string(width) + " columns wide; at most " +
                       std::to_string(kMaxTextArtColumns) + " are read");
  // The height matters here only if a font follows. Without one, a height out of range is ignored
  // further down and the default stays.
  if ((flags & 0x02) && (font_height < 1 || font_height > 32))
    throw PictureError("is an XBin file whose font is " + std::to_string(font_height) +
                       " rows high (1 to 32 are read)");
  size_t at = 11;
  if (flags & 0x01) {
    if (data.size() < at + 48) throw PictureError("is not a whole XBin file: its palette is cut short");
    for (size_t c = 0; c < 16; ++c) art.colors[c] = text_art_detail::SixBitRgb(&data[at + 3 * c]);
    at += 48;
  }
  if (flags & 0x02) {
    // The whole font is stepped over even though half of a large one is kept: 512 glyphs of 16
    // rows skip 8192 bytes and keep 4096.
    const size_t glyphs = (flags & 0x10) ? 512 : 256;
    const size_t bytes = glyphs * static_cast<size_t>(font_height);
    if (data.size() < at + bytes) throw PictureError("is not a whole XBin file: its font is cut short");
    // Of a 512-glyph font the first 256, which attribute bit 3 clear picks.
    art.font = GlyphFont{font_height,
                         std::vector<uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(at),
                                              data.begin() + static_cast<std::ptrdiff_t>(at) + 256 * font_height)};
    at += bytes;
  }
  if (font_height >= 1 && font_height <= 32) art.font_height = font_height;
  art.look.bright_background = (flags & 0x08) != 0;
  // The width must be set before Reach, which sizes the cells by it. All rows are made at once, so
  // a file that ends early leaves its remaining cells at their default.
  out.columns = width;
  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(std::min(height, kMaxTextArtRows));
  out.Reach(std::min(height, kMaxTextArtRows) - 1);
  size_t done = 0;
  const auto put = [&](uint8_t character, uint8_t attribute) {
    // A run may go on past the last cell; the surplus is counted but not stored.
    if (done < cells) out.cells[done] = TextCell{character, attribute};
    ++done;
  };
  if (!(flags & 0x04)) {
    for (; at + 1 < data.size() && done < cells; at += 2) put(data[at], data[at + 1]);
    return;
  }
  // Runs of up to 64: as they are, one character over several attributes,
  // one attribute over several characters, or one cell repeated.
  while (at < data.size() && done < cells) {
    // The top two bits are the form, the low six the count less one: 45h is form 1 with a count of
    // 6, so one character and six attributes follow.
    const int form = data[at] >> 6;
    const int count = (data[at] & 63) + 1;
    ++at;
    if (form == 0) {
      // Tested for each pair, so a run the file cuts short still gives the pairs it has.
      for (int i = 0; i < count && at + 1 < data.size(); ++i, at += 2) put(data[at], data[at + 1]);
    } else if (form == 1 || form == 2) {
      if (at >= data.size()) break;
      const uint8_t same = data[at++];
      for (int i = 0; i < count && at < data.size(); ++i, ++at) form == 1 ? put(same, data[at]) : put(data[at], same);
    } else {
      if (at + 1 >= data.size()) break;
      for (int i = 0; i < count; ++i) put(data[at], data[at + 1]);
      at += 2;
    }
  }
}

}  // namespace

// Looks only at the last 128 bytes, so the whole file serves as well as its tail.
std::optional<SauceRecord> ReadSauce(std::span<const uint8_t> tail) {
  if (tail.size() < kSauceBytes) return std::nullopt;
  const std::span<const uint8_t> r = tail.last(kSauceBytes);
  if (Field(r, 0, 7) != "SAUCE00") return std::nullopt;
  SauceRecord sauce;
  sauce.title = Field(r, 7, 35);
  sauce.author = Field(r, 42, 20);
  // The numbers sit at fixed offsets; bytes 62 to 93 of the record are not kept.
  sauce.data_type = r[94];
  sauce.file_type = r[95];
  sauce.type_info_1 = Little16(r, 96);
  sauce.type_info_2 = Little16(r, 98);
  sauce.comment_lines = r[104];
  sauce.flags = r[105];
  sauce.font_name = Field(r, 106, 22);
  return sauce;
}

// Signatures come first and so overrule both the record and the name.
std::optional<TextArtKind> TextArtKindOf(std::span<const uint8_t> start, const std::optional<SauceRecord>& sauce,
                                         std::string_view name) {
  if (IsXbin(start)) return TextArtKind::xbin;
  if (text_art_detail::IsIceDraw(start)) return TextArtKind::ice_draw;
  if (text_art_detail::IsTundraDraw(start)) return TextArtKind::tundra_draw;
  if (sauce) {
    // SAUCE has no type for Artworx's files, which their programs record
    // as character data or binary text: the name tells them from those.
    const bool character_data = sauce->data_type == 1 && (sauce->file_type == 0 || sauce->file_type == 1);
    if ((character_data || sauce->data_type == 5) && EndsWithExtension(name, ".adf")) return TextArtKind::artworx;
    if (character_data) return TextArtKind::ansi;
    if (sauce->data_type == 1 && sauce->file_type == 8) return TextArtKind::tundra_draw;
    if (sauce->data_type == 5) return TextArtKind::binary_text;
    // A record of some other type settles it: the name's extension is not tried.
    return std::nullopt;
  }
  constexpr std::pair<std::string_view, TextArtKind> kExtensions[] = {
      {".ans", TextArtKind::ansi},    {".bin", TextArtKind::binary_text}, {".xb", TextArtKind::xbin},
      {".adf", TextArtKind::artworx}, {".idf", TextArtKind::ice_draw},    {".tnd", TextArtKind::tundra_draw},
  };
  for (const auto& [extension, kind] : kExtensions)
    if (EndsWithExtension(name, extension)) return kind;
  return std::nullopt;
}

TextArt DecodeTextArt(std::span<const uint8_t> file, TextArtKind kind) {
  TextArt art;
  // Set before decoding, because TundraDraw's 24-bit colours are matched against these sixteen,
  // while a file's own palette replaces them.
  art.colors = TextColors();
  art.sauce = ReadSauce(file);
  // The record has to be off before decoding: iCE Draw's font and palette are found by counting
  // back from the data's end.
  const std::span<const uint8_t> data = DataOf(file, art.sauce);
  // 80 columns is what Artworx files keep; the other kinds set or replace the width.
  Cells cells(80);
  switch (kind) {
    case TextArtKind::ansi:
      cells = DecodeAnsi(data, ColumnsOf(art.sauce, 80));
      break;
    case TextArtKind::binary_text:
      // The file type is half the width.
      cells = DecodeBinaryText(
          data, art.sauce && art.sauce->data_type == 5 && art.sauce->file_type != 0 ? 2 * art.sauce->file_type : 80);
      break;
    case TextArtKind::xbin:
      // The kind may rest on the name or the record alone, so the signature is checked again.
      if (!IsXbin(data)) throw PictureError("is not an XBin file: it does not begin with XBIN");
      DecodeXbin(data, art, cells);
      break;
    case TextArtKind::artworx:
      DecodeArtworx(data, art, cells);
      break;
    case TextArtKind::ice_draw:
      if (!text_art_detail::IsIceDraw(data))
        throw PictureError("is not an iCE Draw file: it does not begin with 04h \"1.\"");
      DecodeIceDraw(data, art, cells);
      break;
    case TextArtKind::tundra_draw:
      cells = Cells(ColumnsOf(art.sauce, 80));
      DecodeTundraDraw(data, art, cells);
      break;
  }
  // Reached, for example, by an ANSI file that only sets colours or ends by clearing the screen.
  if (cells.rows == 0) throw PictureError("is text art of no cells");
  if (art.sauce) {
    // The record can turn bright backgrounds on but not off where the decoder set them.
    if (art.sauce->flags & 0x01) art.look.bright_background = true;
    // Bits 1 and 2 hold the spacing: flags of 02h give 1, eight dots; 04h gives 2, nine dots.
    const int spacing = (art.sauce->flags >> 1) & 3;
    if (spacing == 1) art.look.cell_width = 8;
    if (spacing == 2) art.look.cell_width = 9;
  }
  // Without a word on the spacing, the VGA's nine dots for its own fonts'
  // heights, the EGA's eight for others.
  if (!art.sauce || ((art.sauce->flags >> 1) & 3) == 0 || ((art.sauce->flags >> 1) & 3) == 3)
    art.look.cell_width = art.font_height == 16 || art.font_height == 8 ? 9 : 8;
  art.screen = TextScreen{cells.columns, cells.rows, std::move(cells.cells)};
  return art;
}

void KeepTextArtRows(TextScreen& screen, const TextArtRows& rows) {
  if (rows.rows <= 0 || screen.rows <= 0) return;
  // Of 100 rows, 25 asked from row 90 keep the last 10; a first row of 200 is held to 99 and keeps
  // one.
  const int first = std::clamp(rows.first_row, 0, screen.rows - 1);
  const int kept = std::min(rows.rows, screen.rows - first);
  const auto columns = static_cast<std::ptrdiff_t>(screen.columns);
  // The rows above go first, which brings the wanted ones to the front; the resize then only cuts
  // the tail, as `kept` never exceeds what is left.
  screen.cells.erase(screen.cells.begin(), screen.cells.begin() + first * columns);
  screen.cells.resize(static_cast<size_t>(kept * columns));
  screen.rows = kept;
}

}  // namespace retroview
