#pragma once
// A line of text as FreeType renders it from a bitmap font file: what the
// studio's lettering is compared with.
#include <cstdint>
#include <string>
#include <vector>

namespace retroview::testing {

struct RenderedLine {
  int width = 0, height = 0;  // the cells of the line: advance x characters, ascender + descender
  std::vector<uint8_t> lit;   // one byte a pixel, row by row
  std::string error;          // why it could not be rendered ("" if it was)
  bool at(int x, int y) const { return lit[static_cast<size_t>(y) * static_cast<size_t>(width) + x] != 0; }
};

RenderedLine RenderLine(const std::string& font_file, const std::string& text);

}  // namespace retroview::testing
