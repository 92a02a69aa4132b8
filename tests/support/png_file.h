#pragma once
// Reads the viewer's screenshot as it is stored: colour numbers, the palette
// in colour-number order, bit depth and the pHYs aspect.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace retroview::testing {

using Rgb = std::array<uint8_t, 3>;

struct IndexedPng {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  int color_type = -1;
  std::vector<Rgb> palette;
  std::vector<uint8_t> pixels;  // one colour number per pixel, row by row
  bool has_phys = false;
  uint32_t phys_x = 0, phys_y = 0;
  int phys_unit = -1;

  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  Rgb color_at(int x, int y) const { return palette.at(at(x, y)); }
};

// Throws std::runtime_error if the file is missing or not an indexed PNG.
IndexedPng ReadIndexedPng(const std::string& path);

// Writes an indexed picture as a PNG (for inspecting a failing test's actual
// screen beside the expected one).
void WriteIndexedPng(const std::string& path, const IndexedPng& picture);

}  // namespace retroview::testing
