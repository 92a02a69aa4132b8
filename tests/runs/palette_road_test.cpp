// Whole runs of the palette roads (keys 7, 3 and 5): transcript, exit code,
// and the screenshot's palette and pixels against the popularity, dither and
// nearest-colour rules worked out in the test.
#include <gtest/gtest.h>

#include <ostream>

#include "palette_screen_model.h"
#include "support/run_program.h"

namespace retroview::testing {
namespace {

// Runs the road on the picture and checks the whole screen against the rules.
void ExpectRoadShowsPicture(const PaletteRoadKind& road, const PixelRule& rule, int width, int height) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(static_cast<int16_t>(width), static_cast<int16_t>(height), rule));
  const RunResult run = RunDialogue(dir, std::string("pic.rgb\n") + road.key + "\n");
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, AnalysisTranscript());
  EXPECT_EQ(run.err, "");
  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  const std::vector<Cell> list = PopularCells(road, rule, width, height);
  EXPECT_TRUE(ScreenFormatAndPalette(shot, road, list));
  EXPECT_TRUE(ScreenMatches(shot, ExpectedPaletteScreen(road, list, rule, width, height), dir));
}

// Five colours in vertical bands, fewer than sixteen cells on either grid;
// the dark one dithers partly to black, which no counted cell is.
std::array<uint8_t, 3> FiveBands(int x, int) {
  constexpr std::array<std::array<uint8_t, 3>, 5> kBands = {
      {{200, 30, 30}, {40, 40, 40}, {30, 200, 90}, {250, 250, 120}, {90, 60, 230}}};
  return kBands[static_cast<size_t>(x / 7) % kBands.size()];
}

struct PictureCase {
  const char* name;
  PaletteRoadKind road;
  std::array<uint8_t, 3> (*rule)(int, int);
  int width, height;
  friend void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }
};

class PaletteScreens : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PaletteScreens, ShowThePictureInItsPopularColors) {
  const PictureCase& c = GetParam();
  ExpectRoadShowsPicture(c.road, c.rule, c.width, c.height);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PaletteScreens,
                         ::testing::Values(PictureCase{"Varied256", kRoad256, Varied, 70, 45},
                                           PictureCase{"VariedEga", kRoadEga, Varied, 70, 45},
                                           PictureCase{"VariedVga", kRoadVga, Varied, 70, 45},
                                           PictureCase{"FewCells256", kRoad256, FiveBands, 35, 20},
                                           PictureCase{"FewCellsEga", kRoadEga, FiveBands, 35, 20},
                                           PictureCase{"FewCellsVga", kRoadVga, FiveBands, 35, 20},
                                           // Larger than the screen: every pixel counts, the top-left part shows.
                                           PictureCase{"LargerThanTheScreen256", kRoad256, Varied, 333, 210},
                                           PictureCase{"LargerThanTheScreenEga", kRoadEga, Varied, 650, 360},
                                           PictureCase{"WiderThanTheScreenVga", kRoadVga, Varied, 700, 30}),
                         [](const auto& test) { return std::string(test.param.name); });

// Cells given in an order unlike the cube order, each repeated `count` times
// at scattered places of the picture.
struct CountedColors {
  std::vector<std::array<uint8_t, 3>> pixels;  // row by row
  int width;
  std::array<uint8_t, 3> operator()(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

CountedColors Scatter(const std::vector<std::pair<std::array<uint8_t, 3>, int>>& colors, int width) {
  CountedColors picture{{}, width};
  for (const auto& [rgb, count] : colors) picture.pixels.insert(picture.pixels.end(), static_cast<size_t>(count), rgb);
  // A fixed permutation (multiplying by a number prime to the size).
  const size_t n = picture.pixels.size();
  std::vector<std::array<uint8_t, 3>> scattered(n);
  for (size_t i = 0; i < n; ++i) scattered[(i * 7919) % n] = picture.pixels[i];
  picture.pixels = scattered;
  return picture;
}

TEST(PaletteRoad, MoreThan256CellsTieAtTheLastPlace) {
  // 300 cells: 200 counted 3 times, 100 counted twice, so 56 of the twice
  // counted ones enter and the cube order picks which.
  std::vector<std::pair<std::array<uint8_t, 3>, int>> colors;
  for (int k = 0; k < 300; ++k) {
    const int index = (k * 4099 + 5) % 32768;
    // Remainders 3, 5 and 6: the drawing dithers between neighbouring levels.
    colors.push_back({{static_cast<uint8_t>((index >> 10) * 8 + 3), static_cast<uint8_t>(((index >> 5) & 31) * 8 + 5),
                       static_cast<uint8_t>((index & 31) * 8 + 6)},
                      k < 200 ? 3 : 2});
  }
  const CountedColors picture = Scatter(colors, 40);
  ASSERT_EQ(picture.pixels.size(), 800u);
  ExpectRoadShowsPicture(kRoad256, picture, 40, 20);
}

TEST(PaletteRoad, MoreThan16CellsTieAtTheSixteenthPlace) {
  // 24 of the 64 four-level cells: 12 counted 4 times, 12 counted twice;
  // four of the latter are used, picked by the cube order. The values are
  // placed on the counting grid (by 64); the drawing divides by 85.
  std::vector<std::pair<std::array<uint8_t, 3>, int>> colors;
  for (int k = 0; k < 24; ++k) {
    const int index = (k * 37 + 11) % 64;
    colors.push_back({{static_cast<uint8_t>((index >> 4) * 64 + 20), static_cast<uint8_t>(((index >> 2) & 3) * 64 + 40),
                       static_cast<uint8_t>((index & 3) * 64 + 60)},
                      k < 12 ? 4 : 2});
  }
  const CountedColors picture = Scatter(colors, 12);
  ASSERT_EQ(picture.pixels.size(), 72u);
  ExpectRoadShowsPicture(kRoadEga, picture, 12, 6);
}

TEST(PaletteRoad, StoredHeight32768IsCountedAs32768Rows) {
  // -32768 - 1 wraps to 32767 in 16 bits, so both passes read 32768 rows.
  // Only the last row is white: it is in the palette only if it was counted.
  const std::string dir = ScratchDir();
  const PixelRule last_row_white = [](int, int y) {
    const uint8_t v = y == 32767 ? 255 : 0;
    return std::array<uint8_t, 3>{v, v, v};
  };
  WriteFile(dir + "/wrap.rgb", RgbFileBytes(2, -32768, last_row_white, 32768, 2));
  const RunResult run = RunDialogue(dir, "wrap.rgb\n7\n");
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  const std::vector<Cell> list = PopularCells(kRoad256, last_row_white, 2, 32768);
  ASSERT_EQ(list[1], (Cell{31, 31, 31}));
  EXPECT_TRUE(ScreenFormatAndPalette(shot, kRoad256, list));
  EXPECT_TRUE(ScreenMatches(shot, ExpectedPaletteScreen(kRoad256, list, last_row_white, 2, 200), dir));

  // One row fewer: the counting pass runs short.
  WriteFile(dir + "/wrap.rgb", RgbFileBytes(2, -32768, last_row_white, 32767, 2));
  EXPECT_EQ(RunDialogue(dir, "wrap.rgb\n7\n").exit_status, 100);
}

// One colour: palette entry 0 is its cell, every other entry black. Every
// pixel draws with entry 0, except where the two grids of the sixteen-colour
// road differ: (64, 64, 64) counts as level 1 but draws as level 0 wherever
// the threshold is 48 or more, and level 0 is nearer the black entry 1.
struct OneColorCase {
  const char* name;
  PaletteRoadKind road;
  std::array<uint8_t, 3> color;
  Rgb entry_0;                // as the screen shows it
  int dithers_to_black_from;  // threshold from which a pixel draws with entry 1; 64: never
  friend void PrintTo(const OneColorCase& c, std::ostream* os) { *os << c.name; }
};

class OneColor : public ::testing::TestWithParam<OneColorCase> {};

TEST_P(OneColor, EntryZeroIsTheColorsCell) {
  const OneColorCase& c = GetParam();
  const std::string dir = ScratchDir();
  constexpr int kSize = 16;  // two tiles of the dither each way
  WriteFile(dir + "/one.rgb", RgbFileBytes(kSize, kSize, Solid(c.color[0], c.color[1], c.color[2])));
  const RunResult run = RunDialogue(dir, std::string("one.rgb\n") + c.road.key + "\n");
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, AnalysisTranscript());
  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  ASSERT_EQ(shot.palette.size(), static_cast<size_t>(c.road.entries));
  EXPECT_EQ(shot.palette[0], c.entry_0);
  for (size_t i = 1; i < shot.palette.size(); ++i) EXPECT_EQ(shot.palette[i], (Rgb{0, 0, 0})) << "entry " << i;
  EXPECT_TRUE(ScreenMatches(
      shot,
      [&](int x, int y) { return x < kSize && y < kSize && BayerThreshold(x, y) >= c.dithers_to_black_from ? 1 : 0; },
      dir));
}

INSTANTIATE_TEST_SUITE_P(Colors, OneColor,
                         ::testing::Values(
                             // The DAC's brightest level from the cube is 62, shown as 251.
                             OneColorCase{"White256", kRoad256, {255, 255, 255}, {251, 251, 251}, 64},
                             OneColorCase{"Black256", kRoad256, {0, 0, 0}, {0, 0, 0}, 64},
                             // Cells (12, 0, 0) and (0, 1, 31): DAC 24 shows as 97, 2 as 8.
                             OneColorCase{"Dithered256", kRoad256, {100, 7, 0}, {97, 0, 0}, 64},
                             OneColorCase{"CellEdges256", kRoad256, {7, 8, 255}, {0, 8, 251}, 64},
                             OneColorCase{"GridsDifferEga", kRoadEga, {64, 64, 64}, {85, 85, 85}, 48},
                             OneColorCase{"GridsDifferVga", kRoadVga, {64, 64, 64}, {85, 85, 85}, 48},
                             // 63 counts as level 0, 64 as 1, 255 as 3.
                             OneColorCase{"CellEdgesEga", kRoadEga, {63, 64, 255}, {0, 85, 255}, 64},
                             OneColorCase{"WhiteVga", kRoadVga, {255, 255, 255}, {255, 255, 255}, 64},
                             OneColorCase{"ThirdsVga", kRoadVga, {170, 85, 0}, {170, 85, 0}, 64}),
                         [](const auto& test) { return std::string(test.param.name); });

// A picture without pixels still switches to graphics and loads an all-black
// palette.
struct EmptyCase {
  const char* name;
  PaletteRoadKind road;
  int16_t width, height;
  friend void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }
};

class EmptyPicture : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyPicture, BlackPaletteAndNothingDrawn) {
  const EmptyCase& c = GetParam();
  const std::string dir = ScratchDir();
  // Pixel bytes after the header that a zero width or height never reads.
  WriteFile(dir + "/empty.rgb", RgbFileBytes(c.width, c.height, Solid(255, 255, 255), 4, 4));
  const RunResult run = RunDialogue(dir, std::string("empty.rgb\n") + c.road.key + "\n");
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, AnalysisTranscript());
  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  EXPECT_TRUE(ScreenFormatAndPalette(shot, c.road, std::vector<Cell>(static_cast<size_t>(c.road.entries))));
  EXPECT_TRUE(ScreenMatches(
      shot, [](int, int) { return 0; }, dir));
}

INSTANTIATE_TEST_SUITE_P(
    Headers, EmptyPicture,
    ::testing::Values(EmptyCase{"HeightZero256", kRoad256, 4, 0}, EmptyCase{"HeightZeroEga", kRoadEga, 4, 0},
                      EmptyCase{"HeightZeroVga", kRoadVga, 4, 0}, EmptyCase{"NegativeHeight256", kRoad256, 4, -3},
                      EmptyCase{"WidthZero256", kRoad256, 0, 4}, EmptyCase{"WidthZeroEga", kRoadEga, 0, 4},
                      EmptyCase{"NegativeWidthVga", kRoadVga, -4, 4}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace retroview::testing
