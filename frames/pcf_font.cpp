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
constexpr uint32_t kCompressedMetrics = 0x100;

// Reads a table: every number in the byte order its format says. Reads past
// the end fail the whole table (`ok`), never the process.
struct TableReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool msb_first = false;
  bool ok = true;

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

struct TableEntry {
  uint32_t format = 0;
  size_t offset = 0, size = 0;
};

// A table at its place, with its format read from the table itself.
std::optional<TableReader> OpenTable(std::span<const uint8_t> file, const TableEntry& entry) {
  if (entry.offset > file.size() || entry.size > file.size() - entry.offset) return std::nullopt;
  TableReader table{file.subspan(entry.offset, entry.size)};
  const uint32_t format = table.Number(4, false);  // the format word itself is always LSB first
  if (!table.ok) return std::nullopt;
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
      table->I16();  // attributes
      metrics.push_back(m);
    }
  }
  if (!table->ok) return std::nullopt;
  return metrics;
}

}  // namespace

std::optional<BitmapFont> ParsePcfFont(std::span<const uint8_t> file) {
  if (file.size() < 8 || file[0] != 1 || file[1] != 'f' || file[2] != 'c' || file[3] != 'p') return std::nullopt;
  TableReader header{file, 4, false};
  const uint32_t count = header.U32();
  std::optional<TableEntry> metrics_entry, bitmaps_entry, encodings_entry, accelerators_entry;
  for (uint32_t i = 0; i < count && header.ok && i < 64; ++i) {
    const uint32_t type = header.U32();
    TableEntry entry;
    entry.format = header.U32();
    entry.size = header.U32();
    entry.offset = header.U32();
    if (type == kMetrics) metrics_entry = entry;
    if (type == kBitmaps) bitmaps_entry = entry;
    if (type == kEncodings) encodings_entry = entry;
    if (type == kBdfAccelerators || (type == kAccelerators && !accelerators_entry)) accelerators_entry = entry;
  }
  if (!header.ok || !metrics_entry || !bitmaps_entry || !encodings_entry) return std::nullopt;

  const std::optional<std::vector<Metric>> metrics = ReadMetrics(file, *metrics_entry);
  if (!metrics) return std::nullopt;

  // The bitmaps: each glyph's rows padded to whole units, bits and bytes in
  // the table's order.
  std::optional<TableReader> bitmaps = OpenTable(file, *bitmaps_entry);
  if (!bitmaps) return std::nullopt;
  const int32_t glyph_count = bitmaps->I32();
  if (glyph_count < 0 || static_cast<size_t>(glyph_count) != metrics->size()) return std::nullopt;
  std::vector<uint32_t> offsets;
  for (int32_t i = 0; i < glyph_count && bitmaps->ok; ++i) offsets.push_back(bitmaps->U32());
  std::array<uint32_t, 4> sizes{};
  for (uint32_t& size : sizes) size = bitmaps->U32();
  if (!bitmaps->ok) return std::nullopt;
  const uint32_t format = bitmaps_entry->format;
  const size_t row_pad = size_t{1} << (format & 3);
  const size_t scan_unit = size_t{1} << ((format >> 4) & 3);
  const bool bits_msb = (format & kBitOrderMsbFirst) != 0;
  const bool bytes_msb = (format & kByteOrderMsbFirst) != 0;
  const std::span<const uint8_t> data = bitmaps->bytes.subspan(bitmaps->at);
  if (data.size() < sizes[format & 3]) return std::nullopt;

  // Which glyph each character is.
  std::optional<TableReader> encodings = OpenTable(file, *encodings_entry);
  if (!encodings) return std::nullopt;
  const int min_byte2 = encodings->I16(), max_byte2 = encodings->I16();
  const int min_byte1 = encodings->I16(), max_byte1 = encodings->I16();
  encodings->I16();  // the default character
  if (!encodings->ok || max_byte2 < min_byte2 || max_byte1 < min_byte1 || min_byte1 != 0) return std::nullopt;
  const size_t codes = static_cast<size_t>(max_byte2 - min_byte2 + 1);
  std::vector<int> glyph_of(codes, -1);
  for (size_t i = 0; i < codes && encodings->ok; ++i) {
    const auto index = static_cast<uint16_t>(encodings->I16());
    if (index != 0xFFFF && index < offsets.size()) glyph_of[i] = index;
  }
  if (!encodings->ok) return std::nullopt;

  int ascent = 0, descent = 0, width = 0;
  for (char c = ' '; c <= '~'; ++c) {
    const int code = c - min_byte2;
    if (code < 0 || static_cast<size_t>(code) >= codes || glyph_of[static_cast<size_t>(code)] < 0) return std::nullopt;
    const Metric& m = (*metrics)[static_cast<size_t>(glyph_of[static_cast<size_t>(code)])];
    ascent = std::max(ascent, m.ascent);
    descent = std::max(descent, m.descent);
    width = std::max({width, m.width, m.right});
  }
  if (accelerators_entry) {
    // The font's own ascent and descent, where it says them: the cell of a
    // terminal font, whatever its ASCII characters reach.
    if (std::optional<TableReader> accelerators = OpenTable(file, *accelerators_entry)) {
      accelerators->at += 8;  // the flags
      const int32_t font_ascent = accelerators->I32(), font_descent = accelerators->I32();
      if (accelerators->ok && font_ascent >= ascent && font_descent >= descent && font_ascent + font_descent <= 256) {
        ascent = font_ascent;
        descent = font_descent;
      }
    }
  }
  if (width <= 0 || width > 256 || ascent + descent <= 0) return std::nullopt;

  BitmapFont font;
  font.cell_width = width;
  font.cell_height = ascent + descent;
  for (char c = ' '; c <= '~'; ++c) {
    const auto glyph = static_cast<size_t>(glyph_of[static_cast<size_t>(c - min_byte2)]);
    const Metric& m = (*metrics)[glyph];
    std::vector<uint8_t>& cell = font.glyphs[static_cast<size_t>(c - ' ')];
    cell.assign(static_cast<size_t>(font.cell_width) * static_cast<size_t>(font.cell_height), 0);
    const int bits = m.right - m.left, rows = m.ascent + m.descent;
    if (bits <= 0 || rows <= 0) continue;
    const size_t row_bytes = (static_cast<size_t>(bits) + 8 * row_pad - 1) / (8 * row_pad) * row_pad;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < bits; ++x) {
        size_t byte = offsets[glyph] + static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x) / 8;
        // Bytes in a scan unit are swapped where their order is not the bits'.
        if (bytes_msb != bits_msb && scan_unit > 1) {
          const size_t unit_start = byte - byte % scan_unit;
          byte = unit_start + (scan_unit - 1 - byte % scan_unit);
        }
        if (byte >= data.size()) return std::nullopt;
        const int bit = bits_msb ? 7 - x % 8 : x % 8;
        const int cx = m.left + x, cy = ascent - m.ascent + y;
        if (((data[byte] >> bit) & 1) == 0 || cx < 0 || cx >= font.cell_width || cy < 0 || cy >= font.cell_height)
          continue;
        cell[static_cast<size_t>(cy) * static_cast<size_t>(font.cell_width) + static_cast<size_t>(cx)] = 1;
      }
  }
  return font;
}

}  // namespace retroview
