#pragma once
// What the text-art decoders share: the cells, grown a row at a time as the
// art reaches down, and the small readings of their files.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "picture/text_art.h"

namespace retroview::text_art_detail {

struct Cells {
  explicit Cells(int width) : columns(width) {}
  int columns;
  int rows = 0;
  std::vector<TextCell> cells;
  bool Reach(int row) {
    if (row >= kMaxTextArtRows) return false;
    if (row >= rows) {
      rows = row + 1;
      cells.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    }
    return true;
  }
  void Put(int column, int row, TextCell cell) {
    if (Reach(row)) cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)] = cell;
  }
};

inline uint16_t Little16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Cells of a character and an attribute each, in rows of `out.columns`,
// as many as there are; a byte left over is no cell.
inline void PutPairs(std::span<const uint8_t> pairs, Cells& out) {
  const size_t row_bytes = 2 * static_cast<size_t>(out.columns);
  for (size_t i = 0; i + 1 < pairs.size() && i / row_bytes < size_t{kMaxTextArtRows}; i += 2)
    out.Put(static_cast<int>((i % row_bytes) / 2), static_cast<int>(i / row_bytes), TextCell{pairs[i], pairs[i + 1]});
}

// A palette entry of three 6-bit levels as 0xRRGGBB, 63 widened to 255.
inline uint32_t SixBitRgb(const uint8_t* levels) {
  uint32_t rgb = 0;
  for (size_t k = 0; k < 3; ++k) {
    const uint32_t level = levels[k] & 63u;
    rgb = rgb << 8 | (level << 2 | level >> 4);
  }
  return rgb;
}

// The drawing programs' own files, whose data (before any SAUCE record)
// each reads into `out` and `art`'s font and colours. Throw PictureError
// for a file that cannot be drawn.
void DecodeArtworx(std::span<const uint8_t> data, TextArt& art, Cells& out);
void DecodeIceDraw(std::span<const uint8_t> data, TextArt& art, Cells& out);
void DecodeTundraDraw(std::span<const uint8_t> data, TextArt& art, Cells& out);

// The signatures of the two that have one.
bool IsIceDraw(std::span<const uint8_t> start);
bool IsTundraDraw(std::span<const uint8_t> start);

}  // namespace retroview::text_art_detail
