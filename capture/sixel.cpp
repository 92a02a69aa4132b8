#include "capture/sixel.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace retroview {
namespace {

void AppendNumber(std::string& out, int64_t value) { out += std::to_string(value); }

// `count` sixels of one value, repeated with "!count" once that is shorter.
void AppendRun(std::string& out, char sixel, int64_t count) {
  if (count >= 4) {
    out += '!';
    AppendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

}  // namespace

int SixelPercent(uint8_t value) {
  int best = (value * 100 + 127) / 255;
  for (int candidate = best - 1; candidate <= best + 1; ++candidate) {
    if (candidate < 0 || candidate > 100) continue;
    if (std::abs(SixelWidened(candidate) - value) < std::abs(SixelWidened(best) - value)) best = candidate;
  }
  return best;
}

std::string SixelImage(const IndexedImage& image, BlockFactors block) {
  const int width = image.width, height = image.height;
  if (width <= 0 || height <= 0 || image.pixels == nullptr) throw std::invalid_argument("a sixel image needs pixels");
  if (block.x < 1 || block.y < 1) throw std::invalid_argument("sixel blocks must be at least one pixel");
  const int64_t shown_width = int64_t{width} * block.x, shown_height = int64_t{height} * block.y;

  std::array<bool, 256> used{};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) used[image.At(x, y)] = true;

  // P2 = 1: pixels left out keep what is under them, so nothing is cleared
  // first and a redraw does not flash. The raster attributes give square
  // pixels and the size, so that a terminal can make room before the data.
  std::string out = "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, shown_width);
  out += ';';
  AppendNumber(out, shown_height);
  for (int n = 0; n < 256; ++n) {
    if (!used[static_cast<size_t>(n)]) continue;
    const uint32_t rgb = image.colors[static_cast<size_t>(n)];
    out += '#';
    AppendNumber(out, n);
    out += ";2";
    for (const int shift : {16, 8, 0}) {
      out += ';';
      AppendNumber(out, SixelPercent(static_cast<uint8_t>(rgb >> shift)));
    }
  }

  // One band of six terminal rows at a time: for each colour in the band, the
  // bits of its rows per screen column, written as runs across the columns
  // (a screen column is block.x sixels wide).
  std::vector<uint8_t> bits(static_cast<size_t>(256) * static_cast<size_t>(width), 0);
  std::array<int, 256> last{};
  std::vector<int> colors;
  colors.reserve(256);
  for (int64_t band = 0; band < shown_height; band += 6) {
    last.fill(-1);
    colors.clear();
    for (int k = 0; k < 6 && band + k < shown_height; ++k) {
      const int source_row = static_cast<int>((band + k) / block.y);
      const uint8_t* row = image.pixels + static_cast<size_t>(source_row) * image.stride;
      for (int x = 0; x < width; ++x) {
        const int n = row[x];
        if (last[static_cast<size_t>(n)] < 0) colors.push_back(n);
        if (x > last[static_cast<size_t>(n)]) last[static_cast<size_t>(n)] = x;
        bits[static_cast<size_t>(n) * static_cast<size_t>(width) + static_cast<size_t>(x)] |=
            static_cast<uint8_t>(1u << k);
      }
    }
    std::sort(colors.begin(), colors.end());
    for (size_t i = 0; i < colors.size(); ++i) {
      const int n = colors[i];
      if (i > 0) out += '$';  // back to the band's first column for the next colour
      out += '#';
      AppendNumber(out, n);
      uint8_t* mine = bits.data() + static_cast<size_t>(n) * static_cast<size_t>(width);
      const int end = last[static_cast<size_t>(n)] + 1;  // after it the colour leaves the band alone
      for (int x = 0; x < end;) {
        int run_end = x + 1;
        while (run_end < end && mine[run_end] == mine[x]) ++run_end;
        AppendRun(out, static_cast<char>('?' + mine[x]), int64_t{run_end - x} * block.x);
        x = run_end;
      }
      std::fill(mine, mine + end, uint8_t{0});
    }
    if (band + 6 < shown_height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace retroview
