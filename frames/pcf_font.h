#pragma once
// A bitmap font of the X11 PCF form, as the desktop's font packages install
// it (gzip-compressed or not): the printable ASCII characters, each a cell of
// the font's own size, for the studio's lettering.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace retroview {

struct BitmapFont {
  int cell_width = 0;   // the widest character's advance
  int cell_height = 0;  // the font's ascent and descent
  // For ' ' .. '~': cell_width x cell_height, one byte a pixel (1 lit), row by
  // row, each character placed on the font's baseline.
  std::array<std::vector<uint8_t>, 95> glyphs;

  bool Lit(char c, int x, int y) const {
    const auto& glyph = glyphs[c >= ' ' && c <= '~' ? static_cast<size_t>(c - ' ') : static_cast<size_t>('?' - ' ')];
    return glyph[static_cast<size_t>(y) * static_cast<size_t>(cell_width) + static_cast<size_t>(x)] != 0;
  }
};

// The font in the bytes of a PCF file; nothing where they are not one, or
// lack a printable ASCII character.
std::optional<BitmapFont> ParsePcfFont(std::span<const uint8_t> bytes);

// The font in a PCF file, gzip-compressed or not; nothing where it cannot be
// read or is not one.
std::optional<BitmapFont> ReadPcfFont(const std::string& path);

}  // namespace retroview
