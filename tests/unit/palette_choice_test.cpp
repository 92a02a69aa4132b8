// The palette chosen for the picture, the ways of mapping a picture to any
// palette, and the adjustments before the screen, against small worked
// examples.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "pc/hardware/video_adapter.h"
#include "picture/adjust.h"
#include "render/palette/met_colors.h"
#include "render/palette/palette_mapping.h"
#include "render/palette/picked_palette.h"

namespace retroview {
namespace {

struct Colour {
  uint8_t r, g, b;
};

// `count` pixels of each colour, counted as the road counts a row.
ColorHistogram HistogramOf(const std::vector<std::pair<Colour, int>>& colours) {
  ColorHistogram histogram;
  for (const auto& [colour, count] : colours) {
    const std::vector<uint8_t> row = [&, colour = colour, count = count] {
      std::vector<uint8_t> bytes;
      for (int i = 0; i < count; ++i) bytes.insert(bytes.end(), {colour.r, colour.g, colour.b});
      return bytes;
    }();
    CountHistogramRow(histogram, row.data(), count);
  }
  return histogram;
}

struct SpaceCase {
  const char* name;
  PaletteSpace space;
  int colors;
};
constexpr SpaceCase kSpaces[] = {{"EGA, 16 of 64", PaletteSpace::ega, 16},
                                 {"VGA, 16 DAC colours", PaletteSpace::dac, 16},
                                 {"VGA, 256 DAC colours", PaletteSpace::dac, 256}};

void ExpectWithinTheSpace(const PickedPalette& palette, const SpaceCase& c) {
  ASSERT_GE(palette.size, 1);
  ASSERT_LE(palette.size, c.colors);
  for (int i = 0; i < palette.size; ++i) {
    if (c.space == PaletteSpace::ega) {
      EXPECT_LE(palette.ega[size_t(i)], 63) << i;
    } else {
      for (const uint8_t level : palette.dac[size_t(i)]) EXPECT_LE(level, 63) << i;
    }
  }
}

// A field of many shades of one muted green, with 3 % of a strong red: the
// popularity rule gives the shades the palette; the choice keeps the red.
TEST(PickedPalette, KeepsASmallAreaOfAStronglyDifferentColour) {
  std::vector<std::pair<Colour, int>> picture;
  for (int shade = 0; shade < 40; ++shade)
    picture.push_back({{uint8_t(70 + shade), uint8_t(100 + shade), uint8_t(60 + shade / 2)}, 240});
  picture.push_back({{220, 30, 40}, 300});
  const ColorHistogram histogram = HistogramOf(picture);
  for (const SpaceCase& c : kSpaces) {
    SCOPED_TRACE(c.name);
    const PickedPalette palette = PickPalette(histogram, c.space, c.colors);
    ExpectWithinTheSpace(palette, c);
    bool red = false;
    for (int i = 0; i < palette.size; ++i) {
      const uint32_t rgb = PickedColorRgb(palette, c.space, i);
      const int r = int(rgb >> 16), g = int((rgb >> 8) & 255), b = int(rgb & 255);
      red = red || (r > 2 * g && r > 2 * b && r >= 150);
    }
    EXPECT_TRUE(red);
  }
}

// Colours the space holds exactly come out exactly, one entry each, and no
// more entries are made than there are colours.
TEST(PickedPalette, ColoursOfTheSpaceItselfAreKeptExactly) {
  {
    SCOPED_TRACE("DAC");
    const std::array<std::array<uint8_t, 3>, 3> levels = {{{0, 0, 0}, {10, 40, 63}, {63, 21, 5}}};
    std::vector<std::pair<Colour, int>> picture;
    for (const auto& l : levels)
      picture.push_back({{DacLevelTo8Bit(l[0]), DacLevelTo8Bit(l[1]), DacLevelTo8Bit(l[2])}, 500});
    const PickedPalette palette = PickPalette(HistogramOf(picture), PaletteSpace::dac, 256);
    ASSERT_EQ(palette.size, 3);
    std::set<std::array<uint8_t, 3>> got(palette.dac.begin(), palette.dac.begin() + 3);
    EXPECT_EQ(got, (std::set<std::array<uint8_t, 3>>(levels.begin(), levels.end())));
  }
  {
    SCOPED_TRACE("EGA");
    const std::set<uint8_t> values = {0, 20, 36, 63};  // black, brown, bright red, white
    std::vector<std::pair<Colour, int>> picture;
    for (const uint8_t v : values) {
      const uint32_t rgb = EgaColorRgb(v);
      picture.push_back({{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)}, 500});
    }
    const PickedPalette palette = PickPalette(HistogramOf(picture), PaletteSpace::ega, 16);
    ASSERT_EQ(palette.size, 4);
    EXPECT_EQ(std::set<uint8_t>(palette.ega.begin(), palette.ega.begin() + 4), values);
  }
}

TEST(PickedPalette, AnEmptyPictureHasNoEntries) {
  EXPECT_EQ(PickPalette(ColorHistogram{}, PaletteSpace::dac, 256).size, 0);
}

// A picture of few shades, 4,096 colours within 48 levels of red and green
// and 24 of blue (a wooden board, a hazy sky): 6 x 6 x 3 cells of the
// 32-level cube, 12 x 12 x 6 DAC colours. All 256 entries are used, each a
// colour of its own, on any number of threads alike.
TEST(PickedPalette, APictureOfFewShadesGetsEveryEntryEachOnce) {
  std::vector<std::pair<Colour, int>> picture;
  for (int r = 0; r < 16; ++r)
    for (int g = 0; g < 16; ++g)
      for (int b = 0; b < 16; ++b)
        picture.push_back({{uint8_t(150 + 3 * r), uint8_t(140 + 3 * g), uint8_t(100 + (3 * b) / 2)}, 1 + (r + g) % 3});
  const ColorHistogram histogram = HistogramOf(picture);
  const PickedPalette palette = PickPalette(histogram, PaletteSpace::dac, 256);
  ASSERT_EQ(palette.size, 256);
  std::set<std::array<uint8_t, 3>> distinct(palette.dac.begin(), palette.dac.begin() + palette.size);
  EXPECT_EQ(distinct.size(), 256u);
  for (const auto& levels : distinct) {
    EXPECT_GE(levels[0], 37) << "red within the picture's shades, give or take a level";
    EXPECT_LE(levels[0], 50);
  }
  const PickedPalette threaded = PickPalette(histogram, PaletteSpace::dac, 256, 4);
  EXPECT_EQ(threaded.dac, palette.dac);
}

// A picture of noise, a pixel for each of 300,000 cells of the fine cube,
// is counted within bounded memory and still gets 256 distinct entries; a
// sixteen-colour palette of it is the one its 32-level cube gives.
TEST(PickedPalette, APictureOfNoiseIsCountedWithinBounds) {
  std::vector<uint8_t> row;
  for (uint32_t n = 0; n < 300000; ++n) {
    const uint32_t cell = (n * 2654435761u) & 0x1FFFFF;  // every cell once, in a scattered order
    row.insert(row.end(), {uint8_t((cell >> 14) << 1), uint8_t(((cell >> 7) & 127) << 1), uint8_t((cell & 127) << 1)});
  }
  ColorHistogram fine;
  for (size_t x = 0; x < row.size(); x += 3000) CountHistogramRow(fine, &row[x], 1000);
  ColorHistogram coarse(16);
  for (size_t x = 0; x < row.size(); x += 3000) CountHistogramRow(coarse, &row[x], 1000);
  EXPECT_LE(fine.slots.size() * sizeof(HistogramCell), size_t{16} << 20);
  const PickedPalette many = PickPalette(fine, PaletteSpace::dac, 256);
  ASSERT_EQ(many.size, 256);
  EXPECT_EQ((std::set<std::array<uint8_t, 3>>(many.dac.begin(), many.dac.end())).size(), 256u);
  const PickedPalette few = PickPalette(fine, PaletteSpace::dac, 16),
                      as_coarse = PickPalette(coarse, PaletteSpace::dac, 16);
  EXPECT_EQ(few.dac, as_coarse.dac);
}

std::vector<std::vector<uint8_t>> MapFlat(uint8_t value, int width, int height, Dither dither,
                                          const std::vector<uint32_t>& colours) {
  PaletteMapping mapping = MakePaletteMapping(MakeScreenColors(colours.data(), int(colours.size())), dither, width);
  const std::vector<uint8_t> row(size_t(width) * 3, value);
  std::vector<std::vector<uint8_t>> rows;
  for (int y = 0; y < height; ++y) {
    rows.emplace_back(size_t(width));
    MapRow(mapping, y, row.data(), width, rows.back().data());
  }
  return rows;
}

// Floyd-Steinberg to black and white in linear light, worked by hand: byte
// 176 is linear 0.4342. Row 0, left to right: 0.434 black (error +0.434, 7/16
// of it to the right), 0.624 white, 0.339 black, 0.605 white. Row 1 runs right
// to left, its errors from row 0 and from its right-hand neighbour, now the
// one before it: 0.523 white, 0.356 black, 0.592 white, 0.397 black. Taken
// left to right the second row would be 0 1 0 0.
TEST(PaletteMapping, DiffusionIsFloydSteinbergInLinearLightAndSerpentine) {
  const auto rows = MapFlat(176, 4, 2, Dither::diffusion, {0x000000, 0xFFFFFF});
  EXPECT_EQ(rows[0], (std::vector<uint8_t>{0, 1, 0, 1}));
  EXPECT_EQ(rows[1], (std::vector<uint8_t>{1, 0, 1, 0}));
}

// Over a larger field the lit share is the field's linear light (byte 128 is
// 0.2159): the error is carried on, never lost.
TEST(PaletteMapping, DiffusionKeepsTheAverageLight) {
  const auto rows = MapFlat(128, 64, 64, Dither::diffusion, {0x000000, 0xFFFFFF});
  int lit = 0;
  for (const auto& row : rows)
    for (const uint8_t n : row) lit += n;
  EXPECT_NEAR(lit / 4096.0, 0.2159, 0.005);
}

// The nearest colour, judged in Oklab, whose lightness of a grey is the cube
// root of its linear light: black 0, byte 128 0.600, white 1, so the borders
// lie at lightness 0.300 (byte 45.7) and 0.800 (byte 189.5). The ordered
// dither mixes the two entries a grey lies between, and a colour of the
// palette itself comes out undithered.
TEST(PaletteMapping, NoneTakesTheNearestAndOrderedMixesNeighbours) {
  const std::vector<uint32_t> greys = {0x000000, 0x808080, 0xFFFFFF};
  for (const auto& [value, expected] :
       std::vector<std::pair<uint8_t, uint8_t>>{{0, 0}, {40, 0}, {52, 1}, {128, 1}, {180, 1}, {200, 2}, {255, 2}}) {
    SCOPED_TRACE(int(value));
    EXPECT_EQ(MapFlat(value, 1, 1, Dither::none, greys)[0][0], expected);
  }
  for (const uint8_t exact : {uint8_t{0}, uint8_t{128}, uint8_t{255}}) {
    SCOPED_TRACE(int(exact));
    for (const auto& row : MapFlat(exact, 8, 8, Dither::ordered, greys))
      for (const uint8_t n : row) EXPECT_EQ(n, exact / 127);
  }
  std::set<uint8_t> used;
  for (const auto& row : MapFlat(190, 8, 8, Dither::ordered, greys)) used.insert(row.begin(), row.end());
  EXPECT_EQ(used, (std::set<uint8_t>{1, 2}));
}

// In a dense palette (here 128 greys, every even byte) the entries lie
// closer together than the grid the sparse palettes' patterns are kept on
// (about four bytes a level): a flat odd grey is the mix of the two even
// greys about it, in the share of its light between them, each byte of a
// level its own share. A grey of the palette comes out undithered.
TEST(PaletteMapping, OrderedMixesADensePalettesNeighboursForEachColour) {
  std::vector<uint32_t> greys;
  for (uint32_t v = 0; v < 256; v += 2) greys.push_back(v << 16 | v << 8 | v);
  const auto light = [](double byte) {
    const double c = byte / 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  for (const int value : {9, 61, 99, 101, 103, 181, 253}) {
    SCOPED_TRACE(value);
    double sum = 0;
    std::set<uint8_t> used;
    for (const auto& row : MapFlat(uint8_t(value), 8, 8, Dither::ordered, greys))
      for (const uint8_t n : row) sum += light(2 * n), used.insert(n);
    EXPECT_EQ(used, (std::set<uint8_t>{uint8_t(value / 2), uint8_t(value / 2 + 1)}));
    // Within one of the pattern's sixteen steps of the gap between the two.
    const double gap = light(value + 1) - light(value - 1);
    EXPECT_NEAR(sum / 64, light(value), gap / 16);
  }
  for (const auto& row : MapFlat(100, 8, 8, Dither::ordered, greys))
    for (const uint8_t n : row) EXPECT_EQ(n, 50);
}

// Gamma, brightness, contrast, saturation, each worked out from its rule.
// The patterns made ahead for every colour of the picture, on several
// threads, are the patterns made as each colour is met: the same rows for a
// dense palette (by each colour) and a sparse one (by grid cells).
TEST(PaletteMapping, PatternsMadeAheadOnThreadsAreThoseMadeAsMet) {
  constexpr int kWidth = 97, kHeight = 61;  // a picture of some 6,000 colours, a few repeated
  std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 3);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t((i * 37 + (i / 291) * 11) % 256);
  MetColors met;
  for (int y = 0; y < kHeight; ++y) AddMetColors(met, &picture[size_t(y) * kWidth * 3], kWidth);
  ASSERT_FALSE(met.overflowed);
  for (const int size : {16, 256}) {
    SCOPED_TRACE(size);
    std::vector<uint32_t> colours;
    for (int i = 0; i < size; ++i) colours.push_back(uint32_t(i * 0x010305 * 7 + 0x0F0F0F) & 0xFFFFFF);
    const ScreenColors screen = MakeScreenColors(colours.data(), size);
    PaletteMapping as_met = MakePaletteMapping(screen, Dither::ordered, kWidth);
    PaletteMapping ahead = MakePaletteMapping(screen, Dither::ordered, kWidth);
    PreparePatterns(ahead, met.colors, 4);
    std::vector<uint8_t> want(kWidth), got(kWidth);
    for (int y = 0; y < kHeight; ++y) {
      MapRow(as_met, y, &picture[size_t(y) * kWidth * 3], kWidth, want.data());
      MapRow(ahead, y, &picture[size_t(y) * kWidth * 3], kWidth, got.data());
      ASSERT_EQ(got, want) << "row " << y;
    }
  }
}

TEST(Adjustments, EachAgainstItsRule) {
  struct Case {
    const char* what;
    Adjustments adjustments;
    std::array<uint8_t, 3> in, out;
  };
  const Case cases[] = {
      {"nothing", {}, {12, 130, 250}, {12, 130, 250}},
      // 200 * 0.5
      {"brightness 50", {50, 100, 100, 100}, {200, 100, 0}, {100, 50, 0}},
      // 255 * 2 = 510, held at 255
      {"brightness 200", {200, 100, 100, 100}, {255, 100, 10}, {255, 200, 20}},
      // (100/255 - 0.5) * 1.5 + 0.5 = 0.3382 -> 86.25; 0 stays 0, 255 stays 255
      {"contrast 150", {100, 150, 100, 100}, {100, 0, 255}, {86, 0, 255}},
      // (64/255)^(1/2) = 0.50098 -> 127.75
      {"gamma 2", {100, 100, 100, 200}, {64, 0, 255}, {128, 0, 255}},
      // pure red's luminance 0.2126 in linear light is byte 127.1
      {"saturation 0", {100, 100, 0, 100}, {255, 0, 0}, {127, 127, 127}},
      // a grey has nothing to strengthen
      {"saturation 300 on grey", {100, 100, 300, 100}, {90, 90, 90}, {90, 90, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<uint8_t, 3> pixel = c.in;
    AdjustPixels(MakeAdjustTables(c.adjustments), pixel.data(), 1);
    EXPECT_EQ(pixel, c.out);
  }
}

}  // namespace
}  // namespace retroview
