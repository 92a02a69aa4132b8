/*
 * Turns the bytes of a PCF font into one cell of dots for each printable ASCII character. The
 * metrics are read first, because their number is what the bitmaps' glyph count and the encodings'
 * glyph indices are checked against. From these tables one cell size is settled, and each
 * character is drawn into it on a shared baseline. A required table that is missing or malformed
 * ends the parse with no font; only the accelerators may be absent or unreadable.
 */
#include "frames/pcf_font.h"

#include <algorithm>

namespace retroview {
namespace {

// The tables of a PCF file, by type.
constexpr uint32_t kAccelerators = 1u << 1;
constexpr uint32_t kMetrics = 1u << 2;
constexpr uint32_t kBitmaps = 1u << 3;
constexpr uint32_t kEncodings = 1u << 5;
constexpr uint32_t kBdfAccelerators = 1u << 8;

// A table's format word.
constexpr uint32_t kByteOrderMsbFirst = 1u << 2;
constexpr uint32_t kBitOrderMsbFirst = 1u << 3;
// Set where a glyph's metrics are five single bytes instead of six 16-bit numbers.
constexpr uint32_t kCompressedMetrics = 0x100;

// Reads a table: every number in the byte order its format says. Reads past
// the end fail the whole table (`ok`), never the process.
struct TableReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool msb_first = false;
  bool ok = true;

  // Builds the value from its most significant byte down, so LSB-first numbers are read from their
  // far end: 34 12 gives 0x1234. A failed read returns 0 and leaves `at` where it was; callers may
  // read several numbers and check `ok` once afterwards.
  uint32_t Number(size_t size, bool msb) {
    if (at + size > bytes.size()) {
      ok = false;
      return 0;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) {
      const uint32_t byte = bytes[at + (msb ? i : size - 1 - i)];
      value = value << 8 | byte;
    }
    at += size;
    return value;
  }
  uint32_t U32() { return Number(4, msb_first); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int16_t I16() { return static_cast<int16_t>(Number(2, msb_first)); }
  uint8_t U8() { return static_cast<uint8_t>(Number(1, true)); }
};

// One entry of the file's directory; the offset counts from the start of the file, and neither it
// nor the size is checked before OpenTable.
struct TableEntry {
  uint32_t format = 0;
  size_t offset = 0, size = 0;
};

// A table at its place, with its format read from the table itself.
std::optional<TableReader> OpenTable(std::span<const uint8_t> file, const TableEntry& entry) {
  // The offset is compared first so that the subtraction cannot wrap below zero.
  if (entry.offset > file.size() || entry.size > file.size() - entry.offset) return std::nullopt;
  TableReader table{file.subspan(entry.offset, entry.size)};
  const uint32_t format = table.Number(4, false);  // the format word itself is always LSB first
  if (!table.ok) return std::nullopt;
  // The reader is handed on standing just past the format word, with the byte order set for all
  // that follows.
  table.msb_first = (format & kByteOrderMsbFirst) != 0;
  return table;
}

struct Metric {
  int left = 0, right = 0, width = 0, ascent = 0, descent = 0;
};

std::optional<std::vector<Metric>> ReadMetrics(std::span<const uint8_t> file, const TableEntry& entry) {
  std::optional<TableReader> table = OpenTable(file, entry);
  if (!table) return std::nullopt;
  std::vector<Metric> metrics;
  if ((entry.format & kCompressedMetrics) != 0) {
    const int count = table->I16();
    for (int i = 0; i < count && table->ok; ++i) {
      Metric m;
      // Compressed metrics are stored with 0x80 added, so a byte of 0x7E means -2.
      m.left = table->U8() - 0x80;
      m.right = table->U8() - 0x80;
      m.width = table->U8() - 0x80;
      m.ascent = table->U8() - 0x80;
      m.descent = table->U8() - 0x80;
      metrics.push_back(m);
    }
  } else {
    const int32_t count = table->I32();
    for (int32_t i = 0; i < count && table->ok; ++i) {
      Metric m;
      m.left = table->I16();
      m.right = table->I16();
      m.width = table->I16();
      m.ascent = table->I16();
      m.descent = table->I16();
      // Not used, but it must be read to reach the next glyph's metrics.
      table->I16();  // attributes
      metrics.push_back(m);
    }
  }
  if (!table->ok) return std::nullopt;
  return metrics;
}

// The tables the font is read from, where the file lists them.
struct TableDirectory {
  std::optional<TableEntry> metrics, bitmaps, encodings, accelerators;
};

std::optional<TableDirectory> ReadTableDirectory(std::span<const uint8_t> file) {
  if (file.size() < 8 || file[0] != 1 || file[1] != 'f' || file[2] != 'c' || file[3] != 'p') return std::nullopt;
  // Starts after the four signature bytes; the directory is LSB first whatever order the tables
  // use.
  TableReader header{file, 4, false};
  const uint32_t count = header.U32();
  TableDirectory tables;
  // The limit of 64 entries bounds the loop whatever count the file claims.
  for (uint32_t i = 0; i < count && header.ok && i < 64; ++i) {
    const uint32_t type = header.U32();
    TableEntry entry;
    entry.format = header.U32();
    entry.size = header.U32();
    entry.offset = header.U32();
    if (type == kMetrics) tables.metrics = entry;
    if (type == kBitmaps) tables.bitmaps = entry;
    if (type == kEncodings) tables.encodings = entry;
    // The BDF accelerators win in either order: they replace plain ones already found, and plain
    // ones are taken only while there are none.
    if (type == kBdfAccelerators || (type == kAccelerators && !tables.accelerators)) tables.accelerators = entry;
  }
  if (!header.ok || !tables.metrics || !tables.bitmaps || !tables.encodings) return std::nullopt;
  return tables;
}

// The bitmaps: each glyph's rows padded to whole units, bits and bytes in
// the table's order.
struct Bitmaps {
  std::vector<uint32_t> offsets;  // of each glyph in `data`
  std::span<const uint8_t> data;
  size_t row_pad = 1, scan_unit = 1;
  bool bits_msb = false, bytes_msb = false;

  // The glyph's bit at (x, y), its rows `row_bytes` long; nullopt past the data.
  std::optional<bool> Bit(size_t glyph, size_t row_bytes, int x, int y) const {
    // The glyph must be below offsets.size(); ReadBitmaps and ReadEncodings see to that by
    // checking against the same number of metrics.
    size_t byte = offsets[glyph] + static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x) / 8;
    // Bytes in a scan unit are swapped where their order is not the bits'.
    if (bytes_msb != bits_msb && scan_unit > 1) {
      // Mirrors the byte's place within its unit: with units of 4, byte 5 becomes byte 6, and byte
      // 4 becomes byte 7.
      const size_t unit_start = byte - byte % scan_unit;
      byte = unit_start + (scan_unit - 1 - byte % scan_unit);
    }
    if (byte >= data.size()) return std::nullopt;
    const int bit = bits_msb ? 7 - x % 8 : x % 8;
    return ((data[byte] >> bit) & 1) != 0;
  }
};

std::optional<Bitmaps> ReadBitmaps(std::span<const uint8_t> file, const TableEntry& entry, size_t glyphs) {
  std::optional<TableReader> table = OpenTable(file, entry);
  if (!table) return std::nullopt;
  const int32_t glyph_count = table->I32();
  // One bitmap for each metric, so that a single glyph index serves both lists.
  if (glyph_count < 0 || static_cast<size_t>(glyph_count) != glyphs) return std::nullopt;
  Bitmaps bitmaps;
  for (int32_t i = 0; i < glyph_count && table->ok; ++i) bitmaps.offsets.push_back(table->U32());
  // The table gives the size of its data for each of the four row paddings; the format's low two
  // bits pick the one in use.
  std::array<uint32_t, 4> sizes{};
  for (uint32_t& size : sizes) size = table->U32();
  if (!table->ok) return std::nullopt;
  bitmaps.row_pad = size_t{1} << (entry.format & 3);
  bitmaps.scan_unit = size_t{1} << ((entry.format >> 4) & 3);
  bitmaps.bits_msb = (entry.format & kBitOrderMsbFirst) != 0;
  bitmaps.bytes_msb = (entry.format & kByteOrderMsbFirst) != 0;
  bitmaps.data = table->bytes.subspan(table->at);
  if (bitmaps.data.size() < sizes[entry.format & 3]) return std::nullopt;
  return bitmaps;
}

// Which glyph each printable ASCII character is, from ' ' on.
using AsciiGlyphs = std::array<size_t, '~' - ' ' + 1>;

std::optional<AsciiGlyphs> ReadEncodings(std::span<const uint8_t> file, const TableEntry& entry, size_t glyphs) {
  std::optional<TableReader> table = OpenTable(file, entry);
  if (!table) return std::nullopt;
  const int min_byte2 = table->I16(), max_byte2 = table->I16();
  const int min_byte1 = table->I16(), max_byte1 = table->I16();
  table->I16();  // the default character
  if (!table->ok || max_byte2 < min_byte2 || max_byte1 < min_byte1 || min_byte1 != 0) return std::nullopt;
  const size_t codes = static_cast<size_t>(max_byte2 - min_byte2 + 1);
  // -1 marks a code with no glyph.
  std::vector<int> glyph_of(codes, -1);
  for (size_t i = 0; i < codes && table->ok; ++i) {
    // Taken as unsigned so that the 0xFFFF of a missing character compares as such and not as -1.
    const auto index = static_cast<uint16_t>(table->I16());
    if (index != 0xFFFF && index < glyphs) glyph_of[i] = index;
  }
  if (!table->ok) return std::nullopt;
  AsciiGlyphs ascii{};
  for (char c = ' '; c <= '~'; ++c) {
    // The list starts at min_byte2: where that is 32, 'A' (65) is entry 33. One missing printable
    // character rejects the font.
    const int code = c - min_byte2;
    if (code < 0 || static_cast<size_t>(code) >= codes || glyph_of[static_cast<size_t>(code)] < 0) return std::nullopt;
    ascii[static_cast<size_t>(c - ' ')] = static_cast<size_t>(glyph_of[static_cast<size_t>(code)]);
  }
  return ascii;
}

struct FontCell {
  int width = 0, ascent = 0, descent = 0;
};

// The cell the ASCII glyphs reach, or the font's own ascent and descent
// where its accelerators say them: the cell of a terminal font, whatever its
// ASCII characters reach.
std::optional<FontCell> CellOf(std::span<const uint8_t> file, const TableDirectory& tables,
                               const std::vector<Metric>& metrics, const AsciiGlyphs& ascii) {
  FontCell cell;
  for (const size_t glyph : ascii) {
    const Metric& m = metrics[glyph];
    cell.ascent = std::max(cell.ascent, m.ascent);
    cell.descent = std::max(cell.descent, m.descent);
    // The right edge counts too, so a glyph that reaches past its advance is not cut off there.
    cell.width = std::max({cell.width, m.width, m.right});
  }
  if (tables.accelerators) {
    if (std::optional<TableReader> accelerators = OpenTable(file, *tables.accelerators)) {
      accelerators->at += 8;  // the flags
      const int32_t font_ascent = accelerators->I32(), font_descent = accelerators->I32();
      // The font's own values are taken only where they cover what the ASCII glyphs reach;
      // otherwise the measured cell stays.
      if (accelerators->ok && font_ascent >= cell.ascent && font_descent >= cell.descent &&
          font_ascent + font_descent <= 256) {
        cell.ascent = font_ascent;
        cell.descent = font_descent;
      }
    }
  }
  if (cell.width <= 0 || cell.width > 256 || cell.ascent + cell.descent <= 0) return std::nullopt;
  return cell;
}

// The glyph's lit dots in its cell; false where its bitmap runs past the data.
bool DrawGlyph(const Bitmaps& bitmaps, size_t glyph, const Metric& m, int ascent, const BitmapFont& font,
               std::vector<uint8_t>& cell) {
  cell.assign(static_cast<size_t>(font.cell_width) * static_cast<size_t>(font.cell_height), 0);
  const int bits = m.right - m.left, rows = m.ascent + m.descent;
  // A glyph without dots, as a space may be, succeeds with its cell left blank.
  if (bits <= 0 || rows <= 0) return true;
  const size_t row_pad = bitmaps.row_pad;
  // Rounds the row up to whole padding units: 9 bits take 2 bytes padded to 1, but 4 bytes padded
  // to 4.
  const size_t row_bytes = (static_cast<size_t>(bits) + 8 * row_pad - 1) / (8 * row_pad) * row_pad;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < bits; ++x) {
      const std::optional<bool> lit = bitmaps.Bit(glyph, row_bytes, x, y);
      if (!lit) return false;
      // Puts the baseline `ascent` rows down: in a cell of ascent 10, a glyph of ascent 7 starts
      // at row 3. Dots outside the cell are dropped, such as those of a negative left bearing.
      const int cx = m.left + x, cy = ascent - m.ascent + y;
      if (!*lit || cx < 0 || cx >= font.cell_width || cy < 0 || cy >= font.cell_height) continue;
      cell[static_cast<size_t>(cy) * static_cast<size_t>(font.cell_width) + static_cast<size_t>(cx)] = 1;
    }
  return true;
}

}  // namespace

std::optional<BitmapFont> ParsePcfFont(std::span<const uint8_t> file) {
  const std::optional<TableDirectory> tables = ReadTableDirectory(file);
  if (!tables) return std::nullopt;
  const std::optional<std::vector<Metric>> metrics = ReadMetrics(file, *tables->metrics);
  if (!metrics) return std::nullopt;
  const std::optional<Bitmaps> bitmaps = ReadBitmaps(file, *tables->bitmaps, metrics->size());
  if (!bitmaps) return std::nullopt;
  const std::optional<AsciiGlyphs> ascii = ReadEncodings(file, *tables->encodings, metrics->size());
  if (!ascii) return std::nullopt;
  const std::optional<FontCell> cell = CellOf(file, *tables, *metrics, *ascii);
  if (!cell) return std::nullopt;
  BitmapFont font;
  // The cell's size must be set before the loop, since DrawGlyph sizes and clips each glyph by it.
  font.cell_width = cell->width;
  font.cell_height = cell->ascent + cell->descent;
  for (char c = ' '; c <= '~'; ++c) {
    const size_t glyph = (*ascii)[static_cast<size_t>(c - ' ')];
    if (!DrawGlyph(*bitmaps, glyph, (*metrics)[glyph], cell->ascent, font, font.glyphs[static_cast<size_t>(c - ' ')]))
      return std::nullopt;
  }
  return font;
}

}  // namespace retroview
