#pragma once
// The counting pass of the palette roads, one row at a time: each pixel adds
// 1 to cell (R div divisor, G div divisor, B div divisor) of the cube.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "render/palette/color_cube.h"

namespace retroview {

// Where each component value puts a pixel in the cube, already shifted into
// place for its channel: three divisions a pixel become three look-ups.
struct CubeIndexTable {
  int16_t divisor = 8;
  std::array<uint16_t, 256> red{}, green{}, blue{};
};

// The divisor is 8 (indices 0..31) or 64 (indices 0..3); it must keep the
// indices inside the cube, that is be at least 8.
constexpr CubeIndexTable MakeCubeIndexTable(int16_t divisor) {
  CubeIndexTable table;
  table.divisor = divisor;
  for (int v = 0; v < 256; ++v) {
    const int index = v / divisor;
    table.red[v] = static_cast<uint16_t>(CubeCellIndex(index, 0, 0));
    table.green[v] = static_cast<uint16_t>(CubeCellIndex(0, index, 0));
    table.blue[v] = static_cast<uint16_t>(CubeCellIndex(0, 0, index));
  }
  return table;
}

// The tallies of one counting pass. On the 64-cell grid of the sixteen-colour
// roads neighbouring pixels mostly fall into the same few cells, and each
// increment of a cell would wait for the one before it: four tallies taken
// in turn break those chains, and are added into the cube at the end.
struct ColorTally {
  static constexpr int kSplit = 4;
  std::array<std::array<int32_t, 64>, kSplit> coarse{};
};

// (R div 64, G div 64, B div 64) as one number 0..63, r << 4 | g << 2 | b.
// The pixel is read as one little-endian word (red in the low byte; the
// fourth byte is the next pixel's, or the row buffer's slack), its three top
// bit pairs kept, and one multiplication moves them side by side: the pairs
// sit at bits 6, 14 and 22 and land at 26, 24 and 22, every other product
// term below bit 22 or above bit 27.
inline int CoarseCell(const uint8_t* rgb) {
  static_assert(std::endian::native == std::endian::little, "the word holds red in its low byte");
  uint32_t word;
  std::memcpy(&word, rgb, sizeof word);
  return static_cast<int>(((uint64_t{word & 0xC0C0C0u} * 0x100401u) >> 22) & 63u);
}

// Counts `num_pixels` pixels of three bytes each; the byte after the last
// pixel must be readable.
inline void CountRowColors(ColorCube& cube, ColorTally& tally, const CubeIndexTable& index, const uint8_t* rgb,
                           int num_pixels) {
  if (index.divisor == 64) {
    int x = 0;
    for (; x + ColorTally::kSplit <= num_pixels; x += ColorTally::kSplit, rgb += 3 * ColorTally::kSplit)
      for (int part = 0; part < ColorTally::kSplit; ++part) ++tally.coarse[part][CoarseCell(rgb + 3 * part)];
    for (; x < num_pixels; ++x, rgb += 3) ++tally.coarse[0][CoarseCell(rgb)];
    return;
  }
  int32_t* cells = cube.cells.get();
  for (int x = 0; x < num_pixels; ++x, rgb += 3) ++cells[index.red[rgb[0]] | index.green[rgb[1]] | index.blue[rgb[2]]];
}

// Adds the tallies into the cube's cells.
inline void AddTallyToCube(ColorCube& cube, const ColorTally& tally) {
  for (int cell = 0; cell < 64; ++cell) {
    int32_t sum = 0;
    for (const auto& part : tally.coarse) sum += part[cell];
    CubeCell(cube, cell >> 4, (cell >> 2) & 3, cell & 3) += sum;
  }
}

}  // namespace retroview
