#pragma once
// The screens of the palette roads worked out the plain way, for the expected
// screens of whole-run tests: a histogram of the picture, its cells sorted by
// falling count (cube order among equals), each pixel dithered and matched
// against the list by a linear search.
#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "format/screens.h"
#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"
#include "support/screen_compare.h"
#include "support/screen_rules.h"

namespace retroview::testing {

struct PaletteRoadKind {
  const char* key;
  int count_divisor;  // 8 or 64
  int draw_levels;    // 32 or 4
  int entries;        // palette entries the screen uses: 256 or 16
  Screen screen;
  int screen_width() const { return FactsOf(screen).width_px; }
  int screen_height() const { return FactsOf(screen).height_px; }
};

inline constexpr PaletteRoadKind kRoad256{"7", 8, 32, 256, Screen::vga256};
inline constexpr PaletteRoadKind kRoadEga{"3", 64, 4, 16, Screen::ega};
inline constexpr PaletteRoadKind kRoadVga{"5", 64, 4, 16, Screen::vga};

using Cell = std::array<int, 3>;

// The first `road.entries` places of the popularity list; places no cell
// filled are (0, 0, 0).
inline std::vector<Cell> PopularCells(const PaletteRoadKind& road, const PixelRule& rule, int width, int height) {
  std::map<Cell, long> counts;  // ordered by r, then g, then b: the cube order
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto rgb = rule(x, y);
      ++counts[{rgb[0] / road.count_divisor, rgb[1] / road.count_divisor, rgb[2] / road.count_divisor}];
    }
  std::vector<std::pair<Cell, long>> cells(counts.begin(), counts.end());
  std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<Cell> list(static_cast<size_t>(road.entries), Cell{0, 0, 0});
  for (size_t i = 0; i < list.size() && i < cells.size(); ++i) list[i] = cells[i].first;
  return list;
}

inline int NearestEntry(const std::vector<Cell>& list, const Cell& color) {
  int best = INT_MAX, found = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += (color[c] - list[i][c]) * (color[c] - list[i][c]);
    if (d < best) {
      best = d;
      found = static_cast<int>(i);
    }
  }
  return found;
}

// The colour number of every screen pixel: the picture from the top-left
// corner, colour 0 around it.
inline ExpectedColorNumber ExpectedPaletteScreen(const PaletteRoadKind& road, const std::vector<Cell>& list,
                                                 const PixelRule& rule, int width, int height) {
  return [=](int x, int y) {
    if (x >= width || y >= height) return 0;
    const auto rgb = rule(x, y);
    const int t = BayerThreshold(x, y);
    return NearestEntry(
        list, {PaletteDitherLevel(road.draw_levels, rgb[0], t), PaletteDitherLevel(road.draw_levels, rgb[1], t),
               PaletteDitherLevel(road.draw_levels, rgb[2], t)});
  };
}

// What a list place shows: on the DAC the indices doubled, each 6-bit value
// widened as v -> (v << 2) | (v >> 4); on the sixteen-colour screens a level
// is that many thirds of full intensity.
inline Rgb ShownColor(const PaletteRoadKind& road, const Cell& cell) {
  Rgb rgb{};
  for (int c = 0; c < 3; ++c) {
    const int dac = 2 * cell[c];
    rgb[c] = static_cast<uint8_t>(road.entries == 256 ? (dac << 2) | (dac >> 4) : 85 * cell[c]);
  }
  return rgb;
}

// The screenshot has the road's screen size and shows the list's colours.
inline ::testing::AssertionResult ScreenFormatAndPalette(const IndexedPng& shot, const PaletteRoadKind& road,
                                                         const std::vector<Cell>& list) {
  if (shot.width != road.screen_width() || shot.height != road.screen_height())
    return ::testing::AssertionFailure() << "screen " << shot.width << "x" << shot.height;
  if (shot.palette.size() != static_cast<size_t>(road.entries))
    return ::testing::AssertionFailure() << shot.palette.size() << " palette entries";
  for (size_t i = 0; i < list.size(); ++i)
    if (shot.palette[i] != ShownColor(road, list[i]))
      return ::testing::AssertionFailure() << "palette entry " << i << " is " << int{shot.palette[i][0]} << ","
                                           << int{shot.palette[i][1]} << "," << int{shot.palette[i][2]};
  return ::testing::AssertionSuccess();
}

inline std::string AnalysisTranscript() { return MenuTranscript() + "\nAnalysiere das Bild ...\n\n"; }

}  // namespace retroview::testing
