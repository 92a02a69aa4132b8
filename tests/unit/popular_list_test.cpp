// The popularity list: which cells enter, in which order, and what ties do.
#include "render/palette/popular_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <tuple>
#include <vector>

#include "render/palette/palette_table.h"

namespace retroview {
namespace {

struct CellCount {
  CubeIndices cell;
  int32_t count;
};

ColorCube HistogramOf(const std::vector<CellCount>& counts) {
  ColorCube cube;
  cube.cells.reset(new int32_t[kCubeCells]);
  FillColorCube(cube, 0);
  for (const CellCount& c : counts) CubeCell(cube, c.cell.r, c.cell.g, c.cell.b) += c.count;
  return cube;
}

PopularList SelectFrom(const ColorCube& cube) {
  PopularList list;
  // A cleared list starts from a dirty one, so clearing is tested too.
  list.counts.fill(99);
  list.cells.fill(CubeIndices{9, 9, 9});
  ClearPopularList(list);
  SelectPopularCells(cube, list);
  return list;
}

struct ListCase {
  const char* name;
  std::vector<CellCount> histogram;
  std::vector<CellCount> expected_head;  // the entries from 0 on; every later entry count 0, cell (0, 0, 0)
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

class PopularOrder : public ::testing::TestWithParam<ListCase> {};

TEST_P(PopularOrder, FallingCountsTiesByCubeOrder) {
  const ListCase& c = GetParam();
  const PopularList list = SelectFrom(HistogramOf(c.histogram));
  for (size_t i = 0; i < kPopularEntries; ++i) {
    const CellCount want = i < c.expected_head.size() ? c.expected_head[i] : CellCount{{0, 0, 0}, 0};
    EXPECT_EQ(list.counts[i], want.count) << "entry " << i;
    EXPECT_EQ(list.cells[i], want.cell) << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Histograms, PopularOrder,
    ::testing::Values(
        ListCase{"Empty", {}, {}}, ListCase{"OneColour", {{{12, 0, 31}, 6000}}, {{{12, 0, 31}, 6000}}},
        // A count of 0 never enters, even for cell (0, 0, 0) itself.
        ListCase{"BlackCellCounts", {{{0, 0, 0}, 2}, {{3, 3, 3}, 5}}, {{{3, 3, 3}, 5}, {{0, 0, 0}, 2}}},
        ListCase{"FallingCounts",
                 {{{0, 0, 1}, 1}, {{5, 5, 5}, 70}, {{31, 31, 31}, 9}, {{2, 0, 0}, 300}},
                 {{{2, 0, 0}, 300}, {{5, 5, 5}, 70}, {{31, 31, 31}, 9}, {{0, 0, 1}, 1}}},
        ListCase{"TieLowerRedFirst", {{{1, 0, 0}, 5}, {{0, 31, 31}, 5}}, {{{0, 31, 31}, 5}, {{1, 0, 0}, 5}}},
        ListCase{"TieLowerGreenFirst", {{{4, 9, 0}, 5}, {{4, 8, 31}, 5}}, {{{4, 8, 31}, 5}, {{4, 9, 0}, 5}}},
        ListCase{"TieLowerBlueFirst", {{{4, 8, 7}, 5}, {{4, 8, 6}, 5}}, {{{4, 8, 6}, 5}, {{4, 8, 7}, 5}}},
        // A later, larger count goes before the tied pair; the pair keeps its order.
        ListCase{"LargerCountVisitedLast",
                 {{{0, 0, 1}, 3}, {{0, 0, 2}, 3}, {{31, 31, 31}, 4}},
                 {{{31, 31, 31}, 4}, {{0, 0, 1}, 3}, {{0, 0, 2}, 3}}}),
    [](const auto& test) { return std::string(test.param.name); });

// Every cell in cube order, its count the rule: the expected list is the
// cells sorted by falling count, cube order among equals, cut at 256.
std::vector<CellCount> NaiveList(const std::vector<CellCount>& histogram) {
  std::vector<std::pair<std::tuple<int, int, int>, int32_t>> cells;
  for (const CellCount& c : histogram) cells.push_back({{c.cell.r, c.cell.g, c.cell.b}, c.count});
  std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  std::vector<CellCount> list;
  for (const auto& [rgb, count] : cells) {
    if (list.size() == kPopularEntries || count == 0) break;
    list.push_back({{static_cast<uint8_t>(std::get<0>(rgb)), static_cast<uint8_t>(std::get<1>(rgb)),
                     static_cast<uint8_t>(std::get<2>(rgb))},
                    count});
  }
  return list;
}

TEST(PopularList, MoreThan256CellsTiesAtTheLastPlaceKeepTheCellVisitedFirst) {
  // 600 cells spread over the cube in an order unlike the visiting order,
  // with counts 1..4: the places from about 150 on are all ties.
  std::vector<CellCount> histogram;
  for (int k = 0; k < 600; ++k) {
    const int index = (k * 9973 + 17) % 32768;
    histogram.push_back(
        {{static_cast<uint8_t>(index >> 10), static_cast<uint8_t>((index >> 5) & 31), static_cast<uint8_t>(index & 31)},
         1 + (k * 7) % 4});
  }
  const std::vector<CellCount> expected = NaiveList(histogram);
  ASSERT_EQ(expected.size(), 256u);
  ASSERT_EQ(expected[254].count, expected[255].count);  // the fixture does tie at the last place
  const PopularList list = SelectFrom(HistogramOf(histogram));
  for (size_t i = 0; i < kPopularEntries; ++i) {
    EXPECT_EQ(list.counts[i], expected[i].count) << "entry " << i;
    EXPECT_EQ(list.cells[i], expected[i].cell) << "entry " << i;
  }
}

TEST(PopularList, InsertAtTheLastPlaceMovesNothingAndAnEqualCountChangesNothing) {
  PopularList list;
  ClearPopularList(list);
  for (int i = 0; i < kPopularEntries; ++i) {
    list.counts[i] = 1000 - i;
    list.cells[i] = {static_cast<uint8_t>(i % 32), 1, 2};
  }
  const PopularList before = list;
  InsertPopularCell(list, 1000 - 255, 7, 7, 7);  // equal to the last entry
  EXPECT_EQ(list.counts, before.counts);
  EXPECT_EQ(list.cells, before.cells);

  InsertPopularCell(list, 1000 - 254, 7, 7, 7);  // between the last two: replaces the last
  EXPECT_EQ(list.counts[254], 1000 - 254);
  EXPECT_EQ(list.cells[254], before.cells[254]);
  EXPECT_EQ(list.counts[255], 1000 - 254);
  EXPECT_EQ(list.cells[255], (CubeIndices{7, 7, 7}));
  for (int i = 0; i < 254; ++i) EXPECT_EQ(list.cells[i], before.cells[i]) << i;

  InsertPopularCell(list, 5000, 3, 4, 5);  // first place: everything moves down, the last falls off
  EXPECT_EQ(list.cells[0], (CubeIndices{3, 4, 5}));
  for (int i = 1; i < kPopularEntries; ++i) EXPECT_EQ(list.cells[i], before.cells[i - 1]) << i;
}

TEST(PaletteTable, EachEntryIsTheCellsIndicesTimesTheScale) {
  PopularList list;
  ClearPopularList(list);
  list.cells[0] = {31, 0, 17};
  list.cells[255] = {1, 2, 3};
  for (const uint8_t scale : {uint8_t{2}, uint8_t{1}}) {
    PaletteTable table;
    table.rgb.fill(0xEE);
    MakePaletteTable(list, table, scale);
    EXPECT_EQ(table.rgb[0], 31 * scale);
    EXPECT_EQ(table.rgb[1], 0);
    EXPECT_EQ(table.rgb[2], 17 * scale);
    EXPECT_EQ(table.rgb[3 * 255], 1 * scale);
    EXPECT_EQ(table.rgb[3 * 255 + 2], 3 * scale);
    for (size_t i = 3; i < 3 * 255; ++i) EXPECT_EQ(table.rgb[i], 0) << i;
  }
}

}  // namespace
}  // namespace retroview
