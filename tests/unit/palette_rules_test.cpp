// The per-pixel rules of the palette roads: the dither to each grid, the
// EGA colour values of the four-level palette and the nearest-colour search.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "pc/hardware/video_adapter.h"
#include "render/palette/ega_color_value.h"
#include "render/palette/nearest_color.h"
#include "render/palette/palette_dither.h"
#include "render/palette/palette_stages.h"
#include "support/screen_rules.h"

namespace retroview {
namespace {

// A component's level at every threshold of the 8x8 tile: one level above
// `level` where the threshold is below `up_below`, `level` elsewhere.
struct TileCase {
  int grid;       // 32 or 4
  int component;  // 0..255
  int level;
  int up_below;  // 0: no threshold rounds up
  friend void PrintTo(const TileCase& c, std::ostream* os) { *os << c.grid << " levels, component " << c.component; }
};

int DrawnLevel(int grid, int component, int threshold) {
  const auto v = static_cast<uint8_t>(component);
  return grid == 32 ? DitherTo32Levels(v, threshold) : DitherTo4Levels(v, threshold);
}

class DitherLevels : public ::testing::TestWithParam<TileCase> {};

TEST_P(DitherLevels, ComponentAcrossTheTile) {
  const TileCase& c = GetParam();
  for (int t = 0; t < 64; ++t)
    EXPECT_EQ(DrawnLevel(c.grid, c.component, t), c.level + (t < c.up_below ? 1 : 0)) << "threshold " << t;
}

INSTANTIATE_TEST_SUITE_P(Cases, DitherLevels,
                         ::testing::Values(
                             // 32 levels: 8 values a level; the rest 0..7 rounds up below 0, 8, .. 56.
                             TileCase{32, 0, 0, 0}, TileCase{32, 8, 1, 0},
                             TileCase{32, 7, 0, 56},     // strict: 56 itself adds nothing
                             TileCase{32, 100, 12, 32},  // 12 and a half: at half of the tile
                             TileCase{32, 247, 30, 56},
                             // 255 would round up to 32 below 56 and is held at 31, as is 248.
                             TileCase{32, 255, 31, 0}, TileCase{32, 248, 31, 0},
                             // 4 levels: 85 values a level, no rest at 0, 85, 170 and 255.
                             TileCase{4, 0, 0, 0}, TileCase{4, 85, 1, 0}, TileCase{4, 170, 2, 0},
                             TileCase{4, 255, 3, 0}, TileCase{4, 84, 0, 63},  // all but the threshold 63
                             TileCase{4, 1, 0, 0},                            // too little rest to pass any threshold
                             TileCase{4, 2, 0, 1},                            // only the threshold 0
                             TileCase{4, 127, 1, 31},                         // 2 at thresholds 0..30
                             TileCase{4, 100, 1, 11},  // counts into index 1 of 64 values, draws 2 below 11
                             TileCase{4, 64, 0, 48},   // counts into index 1, draws 0 from the threshold 48 on
                             TileCase{4, 60, 0, 45}));

TEST(DitherLevels, AgreeWithTheRuleWorkedOutWithoutDivisions) {
  for (int v = 0; v < 256; ++v)
    for (int t = 0; t < 64; ++t) {
      ASSERT_EQ(DrawnLevel(32, v, t), testing::PaletteDitherLevel(32, v, t)) << v << " at " << t;
      ASSERT_EQ(DrawnLevel(4, v, t), testing::PaletteDitherLevel(4, v, t)) << v << " at " << t;
    }
}

TEST(EgaColorValue, FourLevelsAChannelAreExactEgaColors) {
  struct Case {
    uint8_t r, g, b, value;
  };
  for (const Case& c :
       {Case{0, 0, 0, 0}, Case{1, 1, 1, 56}, Case{2, 2, 2, 7}, Case{3, 3, 3, 63}, Case{3, 0, 2, 37}, Case{1, 0, 0, 32},
        Case{0, 1, 0, 16}, Case{0, 0, 1, 8}, Case{2, 0, 0, 4}, Case{0, 2, 0, 2}, Case{0, 0, 2, 1}, Case{0, 3, 1, 26}})
    EXPECT_EQ(EgaColorValue(c.r, c.g, c.b), c.value) << int{c.r} << int{c.g} << int{c.b};
  // Every level shows as its third of full intensity on the screen.
  for (uint8_t r = 0; r < 4; ++r)
    for (uint8_t g = 0; g < 4; ++g)
      for (uint8_t b = 0; b < 4; ++b)
        EXPECT_EQ(EgaColorRgb(EgaColorValue(r, g, b)),
                  uint32_t{0x55u * r} << 16 | uint32_t{0x55u * g} << 8 | 0x55u * b);
}

struct NearestCase {
  const char* name;
  std::vector<CubeIndices> cells;  // the list from entry 0; the rest is (0, 0, 0)
  CubeIndices color;
  int index_256, index_16;
  friend void PrintTo(const NearestCase& c, std::ostream* os) { *os << c.name; }
};

class NearestColor : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestColor, FindsTheFirstNearestEntry) {
  const NearestCase& c = GetParam();
  PopularList list;
  ClearPopularList(list);
  for (size_t i = 0; i < c.cells.size(); ++i) list.cells[i] = c.cells[i];
  const auto [r, g, b] = c.color;
  const PopularPoints points = MakePopularPoints(list);
  EXPECT_EQ(NearestColor256(points, r, g, b), c.index_256);
  EXPECT_EQ(NearestColor16(points, r, g, b), c.index_16);
}

// The drawing pass stores the index found in the dithered colour's cache
// cell and in no other, and takes it from there the next time, even where the
// list has changed since (a cache cell, once set, is not recomputed).
TEST(PalettePixelColor, SearchesOnceAndCachesInTheColorsCellOnly) {
  PaletteStages stages;
  ASSERT_TRUE(AllocateCubeCells(stages.cube));
  FillColorCube(stages.cube, -1);
  ClearPopularList(stages.popular);
  stages.popular.cells[0] = {3, 3, 3};
  stages.points = MakePopularPoints(stages.popular);
  const PaletteGrid grid = {64, 1, &kDitherLevels4, NearestColor16};
  // 255 has no remainder, so it is level 3 at every threshold; 0 is level 0.
  const uint8_t white[3] = {255, 255, 255};
  const uint8_t red[3] = {255, 0, 0};
  EXPECT_EQ(PalettePixelColor(stages, grid, 5, 7, white), 0);
  EXPECT_EQ(PalettePixelColor(stages, grid, 0, 0, red), 1);  // black entry 1 is nearer than (3, 3, 3)
  stages.points.r[0] = stages.points.g[0] = stages.points.b[0] = 0;
  EXPECT_EQ(PalettePixelColor(stages, grid, 1, 1, white), 0);
  for (size_t i = 0; i < kCubeCells; ++i) {
    const int32_t expected = i == CubeCellIndex(3, 3, 3) ? 0 : i == CubeCellIndex(3, 0, 0) ? 1 : -1;
    ASSERT_EQ(stages.cube.cells[i], expected) << "cell " << i;
  }
}

std::vector<CubeIndices> With(std::vector<std::pair<int, CubeIndices>> placed) {
  std::vector<CubeIndices> cells(256);
  for (const auto& [i, cell] : placed) cells[i] = cell;
  return cells;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, NearestColor,
    ::testing::Values(NearestCase{"ExactEntry", {{5, 5, 5}, {9, 9, 9}}, {9, 9, 9}, 1, 1},
                      // Unfilled entries are black and take part: black is nearest to (0, 0, 1).
                      NearestCase{"BlackEntryTakesPart", {{3, 3, 3}}, {0, 0, 1}, 1, 1},
                      // (2, 2, 2) is 3 from both (1, 1, 1) and (3, 3, 3): the lower index wins.
                      NearestCase{"TieGoesToTheLowerIndex", {{3, 3, 3}, {1, 1, 1}}, {2, 2, 2}, 0, 0},
                      NearestCase{"TieLowerIndexEitherOrder", {{1, 1, 1}, {3, 3, 3}}, {2, 2, 2}, 0, 0},
                      NearestCase{"OneColourEntryZeroBeatsBlack", {{1, 1, 1}}, {1, 1, 1}, 0, 0},
                      NearestCase{"OneColourDitheredToBlack", {{1, 1, 1}}, {0, 0, 0}, 1, 1},
                      // Entries from 16 on exist for 256 colours only.
                      NearestCase{"OnlyTheFirstSixteenForSixteenColours",
                                  With({{0, {31, 0, 0}}, {15, {0, 31, 0}}, {16, {0, 0, 30}}, {200, {0, 0, 31}}}),
                                  {0, 0, 31},
                                  200,
                                  1},
                      NearestCase{
                          "FarCornerOfTheCube", With({{0, {0, 0, 0}}, {255, {31, 31, 31}}}), {31, 31, 31}, 255, 0}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace retroview

namespace retroview {
namespace {

// The search as the rule states it, entry by entry, a candidate replaced only
// by a strictly smaller distance.
int NearestBySteps(const PopularList& list, int entries, int r, int g, int b) {
  int best = 32767, found = 0;
  for (int i = 0; i < entries; ++i) {
    const int dr = r - list.cells[i].r, dg = g - list.cells[i].g, db = b - list.cells[i].b;
    if (dr * dr + dg * dg + db * db < best) {
      best = dr * dr + dg * dg + db * db;
      found = i;
    }
  }
  return found;
}

// Every colour of both grids against lists full of ties: few distinct cells,
// repeated all over the list.
TEST(NearestColor, AgreesWithTheStepwiseSearchForEveryColor) {
  std::mt19937 random(7);
  for (int distinct : {1, 3, 40, 256}) {
    SCOPED_TRACE(std::to_string(distinct) + " distinct cells");
    PopularList list;
    ClearPopularList(list);
    std::vector<CubeIndices> cells(static_cast<size_t>(distinct));
    for (CubeIndices& cell : cells)
      cell = {static_cast<uint8_t>(random() % 32), static_cast<uint8_t>(random() % 32),
              static_cast<uint8_t>(random() % 32)};
    for (CubeIndices& entry : list.cells) entry = cells[random() % cells.size()];
    const PopularPoints points = MakePopularPoints(list);
    for (int r = 0; r < 32; ++r)
      for (int g = 0; g < 32; ++g)
        for (int b = 0; b < 32; ++b) ASSERT_EQ(NearestColor256(points, r, g, b), NearestBySteps(list, 256, r, g, b));
    for (CubeIndices& entry : list.cells) {
      entry.r &= 3;
      entry.g &= 3;
      entry.b &= 3;
    }
    const PopularPoints points16 = MakePopularPoints(list);
    for (int r = 0; r < 4; ++r)
      for (int g = 0; g < 4; ++g)
        for (int b = 0; b < 4; ++b) ASSERT_EQ(NearestColor16(points16, r, g, b), NearestBySteps(list, 16, r, g, b));
  }
}

}  // namespace
}  // namespace retroview
