// ansi_cells: a terminal picture tool's output of sixteen colours (ANSI
// escapes and Unicode block elements, as `chafa -c 16` writes it) as the
// cells of the PC's text screen, a BinaryText file with a SAUCE record, so
// that retroview's own text renderer draws it in the same font and colours
// as its own screens: each colour number as the adapter's (ANSI's red 1 is
// the PC's 4, 90-97 and 100-107 the bright ones, hence iCE colours), each
// glyph as the code page 437 glyph whose dots in the VGA's 9x16 cell come
// nearest the element's shape (the blocks and shades code page 437 has are
// themselves).
//
//   ansi_cells COLUMNS ROWS < chafa.txt > cells.bin
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "render/text/glyph_font.h"
#include "text/psf_font.h"

namespace {

constexpr int kCellWidth = 9, kCellHeight = 16;

using Shape = std::array<bool, kCellWidth * kCellHeight>;

// The shape of a block element U+2580..U+259F in the cell; nothing for the
// shades, which code page 437 has as they are.
bool BlockShape(uint32_t code, Shape& shape) {
  const auto fill = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) shape[static_cast<size_t>(y * kCellWidth + x)] = true;
  };
  const auto across = [](int eighths) { return (kCellWidth * eighths + 4) / 8; };
  const auto down = [](int eighths) { return kCellHeight * eighths / 8; };
  shape.fill(false);
  const int w = kCellWidth, h = kCellHeight, mid_x = (kCellWidth + 1) / 2, mid_y = kCellHeight / 2;
  if (code == 0x2580) {
    fill(0, 0, w, mid_y);
  } else if (code >= 0x2581 && code <= 0x2588) {
    fill(0, h - down(static_cast<int>(code - 0x2580)), w, h);
  } else if (code >= 0x2589 && code <= 0x258F) {
    fill(0, 0, across(static_cast<int>(0x2590 - code)), h);
  } else if (code == 0x2590) {
    fill(mid_x, 0, w, h);
  } else if (code == 0x2594) {
    fill(0, 0, w, down(1));
  } else if (code == 0x2595) {
    fill(w - across(1), 0, w, h);
  } else if (code >= 0x2596 && code <= 0x259F) {
    // Quadrants: upper left, upper right, lower left, lower right.
    static constexpr uint8_t kQuadrants[] = {0b0100, 0b1000, 0b0001, 0b1101, 0b1001,
                                             0b0111, 0b1011, 0b0010, 0b0110, 0b1110};
    const uint8_t q = kQuadrants[code - 0x2596];
    if (q & 1) fill(0, 0, mid_x, mid_y);
    if (q & 2) fill(mid_x, 0, w, mid_y);
    if (q & 4) fill(0, mid_y, mid_x, h);
    if (q & 8) fill(mid_x, mid_y, w, h);
  } else {
    return false;
  }
  return true;
}

// The code page 437 glyph for a character: the ones it has as they are, a
// block element as the glyph whose dots differ from its shape in fewest.
class GlyphMapping {
 public:
  explicit GlyphMapping(const retroview::GlyphFont& font) : font_(font) {}
  uint8_t operator()(uint32_t code) {
    static const std::map<uint32_t, uint8_t> kSame = {
        {0x20, 0x20},   {0xA0, 0x20},   {0x2588, 0xDB}, {0x2584, 0xDC}, {0x258C, 0xDD},
        {0x2590, 0xDE}, {0x2580, 0xDF}, {0x2591, 0xB0}, {0x2592, 0xB1}, {0x2593, 0xB2},
    };
    if (const auto same = kSame.find(code); same != kSame.end()) return same->second;
    if (code < 0x7F && code >= 0x20) return static_cast<uint8_t>(code);
    if (const auto known = known_.find(code); known != known_.end()) return known->second;
    Shape shape;
    uint8_t best = 0x20;
    if (BlockShape(code, shape)) {
      int fewest = kCellWidth * kCellHeight + 1;
      for (int c = 0; c < 256; ++c) {
        int differ = 0;
        for (int y = 0; y < kCellHeight; ++y)
          for (int x = 0; x < kCellWidth; ++x)
            differ += retroview::DotLit(font_, static_cast<uint8_t>(c), x, y) != shape[size_t(y * kCellWidth + x)];
        if (differ < fewest) fewest = differ, best = static_cast<uint8_t>(c);
      }
    }
    known_.emplace(code, best);
    return best;
  }

 private:
  const retroview::GlyphFont& font_;
  std::map<uint32_t, uint8_t> known_;
};

// ANSI's colour order (red 1, green 2, blue 4) as the PC's (blue 1, red 4).
uint8_t PcColor(int ansi) { return static_cast<uint8_t>(((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: ansi_cells COLUMNS ROWS < ansi.txt > cells.bin\n";
    return 2;
  }
  const int columns = std::atoi(argv[1]), rows = std::atoi(argv[2]);
  if (columns < 1 || columns > 510 || rows < 1 || rows > 1000) {
    std::cerr << "ansi_cells: columns 1 to 510, rows 1 to 1000\n";
    return 2;
  }
  const retroview::Result<retroview::GlyphFont> font = retroview::LoadTextFont(kCellHeight);
  if (!font) {
    std::cerr << "ansi_cells: " << font.why() << "\n";
    return 1;
  }
  GlyphMapping glyph(*font);
  const std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> cells(2 * static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
  for (size_t i = 0; i < cells.size(); i += 2) cells[i] = 0x20;
  int x = 0, y = 0, foreground = 7, background = 0;
  bool reverse = false;
  for (size_t at = 0; at < in.size();) {
    const auto byte = static_cast<uint8_t>(in[at]);
    if (byte == 0x1B && at + 1 < in.size() && in[at + 1] == '[') {
      size_t end = at + 2;
      while (end < in.size() && !(in[end] >= 0x40 && in[end] <= 0x7E)) ++end;
      if (end < in.size() && in[end] == 'm') {
        std::vector<int> params{0};
        for (size_t p = at + 2; p < end; ++p) {
          if (in[p] == ';')
            params.push_back(0);
          else if (in[p] >= '0' && in[p] <= '9')
            params.back() = params.back() * 10 + (in[p] - '0');
        }
        for (const int p : params) {
          if (p == 0) foreground = 7, background = 0, reverse = false;
          if (p == 7) reverse = true;
          if (p == 27) reverse = false;
          if (p == 39) foreground = 7;
          if (p == 49) background = 0;
          if (p >= 30 && p <= 37) foreground = PcColor(p - 30);
          if (p >= 90 && p <= 97) foreground = PcColor(p - 90) | 8;
          if (p >= 40 && p <= 47) background = PcColor(p - 40);
          if (p >= 100 && p <= 107) background = PcColor(p - 100) | 8;
        }
      }
      at = end + 1;
      continue;
    }
    if (byte == '\n') {
      x = 0, ++y, ++at;
      continue;
    }
    if (byte == '\r' || byte < 0x20) {
      ++at;
      continue;
    }
    // One UTF-8 character.
    uint32_t code = byte;
    int more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    if (more > 0) code = byte & (0x3F >> more);
    ++at;
    for (; more > 0 && at < in.size(); --more, ++at) code = code << 6 | (static_cast<uint8_t>(in[at]) & 0x3F);
    if (x < columns && y < rows) {
      const size_t cell = 2 * (static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x));
      const int fore = reverse ? background : foreground, back = reverse ? foreground : background;
      cells[cell] = glyph(code);
      cells[cell + 1] = static_cast<uint8_t>(back << 4 | fore);
    }
    ++x;
  }
  // The SAUCE record: BinaryText of half the width in the file type, iCE
  // colours, nine-dot letter spacing.
  std::string record = "SAUCE00" + std::string(35 + 20 + 20, ' ') + "00000000";
  const auto size = static_cast<uint32_t>(cells.size());
  record += {char(size & 0xFF), char(size >> 8 & 0xFF), char(size >> 16 & 0xFF), char(size >> 24)};
  record += {5, static_cast<char>(columns / 2), 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<char>(0x01 | 0x04)};
  record += std::string("IBM VGA") + std::string(22 - 7, '\0');
  std::fwrite(cells.data(), 1, cells.size(), stdout);
  std::fputc(0x1A, stdout);
  std::fwrite(record.data(), 1, record.size(), stdout);
  return 0;
}
