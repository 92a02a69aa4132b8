// The window's geometry: the 4:3 picture in any window, and sharp scaling
// checked by sampling the enlarged screen as a linear filter does.
#include "pc/host/window_scaling.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>

namespace retroview {
namespace {

constexpr int kScreenSides[] = {720, 348, 640, 200, 350, 480, 320};

TEST(FitFourByThree, LargestCentredFourByThreeInAnyArea) {
  for (int width = 1; width <= 1600; width += 7) {
    for (int height = 1; height <= 1300; height += 11) {
      const PixelRect r = FitFourByThree(width, height);
      SCOPED_TRACE(::testing::Message() << width << "x" << height);
      ASSERT_LE(r.x + r.width, width);
      ASSERT_LE(r.y + r.height, height);
      ASSERT_GE(r.x, 0);
      ASSERT_GE(r.y, 0);
      ASSERT_TRUE(r.width == width || r.height == height);    // as large as fits
      ASSERT_LE(std::abs(3 * r.width - 4 * r.height), 2);     // 4:3 to the nearest pixel
      ASSERT_LE(std::abs(r.x - (width - r.x - r.width)), 1);  // centred
      ASSERT_LE(std::abs(r.y - (height - r.y - r.height)), 1);
    }
  }
  EXPECT_EQ(FitFourByThree(0, 600).width, 0);
}

// Which screen pixel a window pixel shows when `source` screen pixels,
// enlarged `factor` times, are scaled linearly to `target` window pixels:
// the one screen pixel both texels the filter mixes belong to, or -1 for a
// mix of two.
int LinearSample(int source, int factor, int target, int window_px) {
  const int64_t enlarged = int64_t{source} * factor;
  // The window pixel's centre in texels, less half a texel: the filter mixes
  // texel floor(u) with the next by frac(u).
  const int64_t numerator = (2 * int64_t{window_px} + 1) * enlarged - target, denominator = 2 * int64_t{target};
  const int64_t first = numerator < 0 ? -1 : numerator / denominator;
  const bool mixes = numerator % denominator != 0;
  auto screen_px = [&](int64_t texel) {
    return static_cast<int>(std::clamp<int64_t>(texel, 0, enlarged - 1) / factor);
  };
  if (!mixes) return screen_px(first);
  return screen_px(first) == screen_px(first + 1) ? screen_px(first) : -1;
}

int CentreWindowPixel(int source, int target, int screen_px) {
  return static_cast<int>((2 * int64_t{screen_px} + 1) * target / (2 * int64_t{source}));
}

// Every screen pixel keeps its own colour at its centre, at every
// enlargement of every screen side up to four times.
TEST(PrescaleFactor, EveryScreenPixelsCentreIsUnmixed) {
  for (const int source : kScreenSides) {
    for (int target = source + 1; target <= 4 * source; ++target) {
      const int factor = PrescaleFactor(source, target);
      ASSERT_GE(int64_t{factor} * source, target) << "the linear step would shrink";
      for (int px = 0; px < source; ++px) {
        ASSERT_EQ(LinearSample(source, factor, target, CentreWindowPixel(source, target, px)), px)
            << source << " on " << target << " enlarged " << factor << " times";
      }
    }
  }
}

// At whole multiples nothing is mixed anywhere, and nothing is enlarged more
// than needed; shrinking is left to the linear step alone.
TEST(PrescaleFactor, WholeMultiplesExactAndShrinkingNotEnlarged) {
  for (const int source : kScreenSides) {
    SCOPED_TRACE("screen side " + std::to_string(source));
    for (int multiple = 1; multiple <= 4; ++multiple) {
      const int target = multiple * source;
      const int factor = PrescaleFactor(source, target);
      EXPECT_EQ(factor, multiple);
      for (int window_px = 0; window_px < target; ++window_px)
        ASSERT_EQ(LinearSample(source, factor, target, window_px), window_px / multiple);
    }
    EXPECT_EQ(PrescaleFactor(source, source - 1), 1);
    EXPECT_EQ(PrescaleFactor(source, source / 2), 1);
  }
}

// Where the enlarged screen would not fit a texture, nearest neighbour alone
// still shows every screen pixel at its centre.
TEST(PlanSharpScale, TooLargeFallsBackToNearestNeighbour) {
  constexpr int kMaxTexture = 8192;
  // 640 on 650: the seams must be so narrow that the factor would be 66.
  const SharpScale plan = PlanSharpScale(640, 480, 650, 488, kMaxTexture);
  EXPECT_FALSE(plan.smooth);
  EXPECT_EQ(plan.factor_x, 1);
  EXPECT_EQ(plan.factor_y, 1);
  for (int px = 0; px < 640; ++px) {
    const int window_px = CentreWindowPixel(640, 650, px);
    EXPECT_EQ((2 * window_px + 1) * 640 / (2 * 650), px);
  }
  for (const int source_w : {720, 640, 320})
    for (const int source_h : {348, 200, 350, 480})
      for (int rect_h = 100; rect_h <= 2200; rect_h += 37) {
        SCOPED_TRACE(std::to_string(source_w) + "x" + std::to_string(source_h) + " in a picture " +
                     std::to_string(rect_h) + " high");
        const PixelRect rect = FitFourByThree(4 * rect_h, 3 * rect_h);
        const SharpScale p = PlanSharpScale(source_w, source_h, rect.width, rect.height, kMaxTexture);
        const int64_t w = int64_t{p.factor_x} * source_w, h = int64_t{p.factor_y} * source_h;
        ASSERT_LE(w, kMaxTexture);
        ASSERT_LE(h, kMaxTexture);
        ASSERT_LE(w * h, kMaxPrescaledTexels);
      }
  // No texture targets at all: nearest neighbour.
  EXPECT_FALSE(PlanSharpScale(640, 480, 960, 720, 0).smooth);
}

// Integer scaling, worked out by hand. A pair of blocks x, y counts as 4:3
// where |3Wx - 4Hy| <= 3 % of 4Hy; the largest that fits is taken. Where
// none fits, the most whole rows (the height a multiple of the screen's)
// with the width the exact 4:3 of the height, rounded.
TEST(PlanIntegerScale, WholeBlocksWithinThreePercentOrWholeRows) {
  struct Case {
    const char* what;
    int screen_width, screen_height, area_width, area_height;
    BlockFactors block;
    PixelRect rect;
    bool whole_columns;
  };
  const Case cases[] = {
      // Hercules 2x3 is 3.4 % off; 3 rows of 348 = 1044, 4:3 of it 1392.
      {"Hercules in 1920x1080", 720, 348, 1920, 1080, {0, 3}, {264, 18, 1392, 1044}, false},
      // CGA 2x5 is 4 % off; 5 rows = 1000, 4:3 of it 1333.3.
      {"CGA in 1920x1080", 640, 200, 1920, 1080, {0, 5}, {293, 40, 1333, 1000}, false},
      // EGA 3x4: |5760 - 5600| = 160 <= 168.
      {"EGA in 1920x1440", 640, 350, 1920, 1440, {3, 4}, {0, 20, 1920, 1400}, true},
      {"EGA in 1920x1080", 640, 350, 1920, 1080, {0, 3}, {260, 15, 1400, 1050}, false},
      {"VGA in 1920x1080", 640, 480, 1920, 1080, {2, 2}, {320, 60, 1280, 960}, true},
      {"VGA in 960x720", 640, 480, 960, 720, {1, 1}, {160, 120, 640, 480}, true},
      {"320x200 in 1920x1200", 320, 200, 1920, 1200, {5, 6}, {160, 0, 1600, 1200}, true},
      // 6x7 is 2.9 % off and larger than 5x6 (exact): the largest counts.
      {"320x200 in 3840x2160", 320, 200, 3840, 2160, {6, 7}, {960, 380, 1920, 1400}, true},
      // 4x6 is 3.4 % off like 2x3: 6 rows = 2088, 4:3 of it 2784.
      {"Hercules in 2880x2088", 720, 348, 2880, 2088, {0, 6}, {48, 0, 2784, 2088}, false},
      // The default window: whole rows for all but VGA 640x480.
      {"Hercules in 960x720", 720, 348, 960, 720, {0, 2}, {16, 12, 928, 696}, false},
      {"CGA in 960x720", 640, 200, 960, 720, {0, 3}, {80, 60, 800, 600}, false},
      {"EGA in 960x720", 640, 350, 960, 720, {0, 2}, {13, 10, 933, 700}, false},
      {"320x200 in 960x720", 320, 200, 960, 720, {0, 3}, {80, 60, 800, 600}, false},
      // The smallest window promised: 640x480.
      {"Hercules in 640x480", 720, 348, 640, 480, {0, 1}, {88, 66, 464, 348}, false},
      {"CGA in 640x480", 640, 200, 640, 480, {0, 2}, {53, 40, 533, 400}, false},
      // Too narrow for even one row a row at 4:3, too low for the screen.
      {"VGA in 639x1000", 640, 480, 639, 1000, {}, {}, true},
      {"VGA in 1000x479", 640, 480, 1000, 479, {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IntegerScale plan = PlanIntegerScale(c.screen_width, c.screen_height, c.area_width, c.area_height);
    EXPECT_EQ(plan.rect.x, c.rect.x);
    EXPECT_EQ(plan.rect.y, c.rect.y);
    EXPECT_EQ(plan.rect.width, c.rect.width);
    EXPECT_EQ(plan.rect.height, c.rect.height);
    if (c.rect.width == 0) continue;
    EXPECT_EQ(plan.whole_columns, c.whole_columns);
    EXPECT_EQ(plan.block.y, c.block.y);
    if (c.whole_columns) {
      EXPECT_EQ(plan.block.x, c.block.x);
    }
  }
}

// Off 4:3 in parts of the 4:3 width: |3W - 4H| / 4H for a picture W x H.
double OffFourByThree(int width, int height) { return std::abs(3.0 * width - 4.0 * height) / (4.0 * height); }

// At every window size from 640x480 on, for every screen: within 3 % of
// 4:3, inside the window, centred, rows of one height; whole blocks where
// any within 3 % fit, then the largest, else the most rows that fit.
TEST(PlanIntegerScale, WithinThreePercentInEveryWindow) {
  const int screens[][2] = {{720, 348}, {640, 200}, {640, 350}, {640, 480}, {320, 200}};
  for (const auto& [sw, sh] : screens)
    for (int aw = 640; aw <= 4000; aw += 97)
      for (int ah = 480; ah <= 2400; ah += 89) {
        SCOPED_TRACE(::testing::Message() << sw << "x" << sh << " in " << aw << "x" << ah);
        const IntegerScale plan = PlanIntegerScale(sw, sh, aw, ah);
        ASSERT_GT(plan.rect.width, 0);
        ASSERT_LE(OffFourByThree(plan.rect.width, plan.rect.height), 0.03);
        ASSERT_LE(plan.rect.width, aw);
        ASSERT_LE(plan.rect.height, ah);
        ASSERT_EQ(plan.rect.x, (aw - plan.rect.width) / 2);
        ASSERT_EQ(plan.rect.y, (ah - plan.rect.height) / 2);
        ASSERT_EQ(plan.rect.height, sh * plan.block.y);
        // The pairs within 3 % that fit, and the largest of them.
        int64_t largest = 0;
        for (int y = 1; y * sh <= ah; ++y)
          for (int x = 1; x * sw <= aw; ++x)
            if (OffFourByThree(sw * x, sh * y) <= 0.03) largest = std::max(largest, int64_t{x} * y);
        if (largest > 0) {
          ASSERT_TRUE(plan.whole_columns);
          ASSERT_EQ(plan.rect.width, sw * plan.block.x);
          ASSERT_EQ(int64_t{plan.block.x} * plan.block.y, largest);
        } else {
          ASSERT_FALSE(plan.whole_columns);
          ASSERT_EQ(plan.rect.width, static_cast<int>(std::lround(plan.rect.height * 4.0 / 3.0)));
          const int more = sh * (plan.block.y + 1);
          ASSERT_TRUE(more > ah || std::lround(more * 4.0 / 3.0) > aw);
        }
      }
}

// A window pixel's place in the picture, in ten-thousandths of its sides,
// rounded down, also left of and above it.
TEST(PlaceInPicture, TenThousandthsOfThePicturesSides) {
  const PixelRect picture{120, 0, 960, 720};  // 4:3 in a 1200x720 window
  struct Case {
    int x, y;
    PicturePlace place;
  };
  for (const Case& c :
       {Case{120, 0, {0, 0}}, Case{600, 360, {5000, 5000}}, Case{1079, 719, {9989, 9986}},  // 959 / 960, 719 / 720
        Case{1080, 720, {10000, 10000}},                                                    // just past it
        Case{119, 1, {-11, 13}},  // -1 / 960 = -0.00104, rounded down
        Case{60, 100, {-625, 1388}}}) {
    const PicturePlace place = PlaceInPicture(picture, c.x, c.y);
    EXPECT_EQ(place.x, c.place.x) << c.x << "," << c.y;
    EXPECT_EQ(place.y, c.place.y) << c.x << "," << c.y;
  }
  EXPECT_EQ(PlaceInPicture({}, 0, 0).x, -1);
}

TEST(DefaultWindowSize, AboutNineSixtyBySevenTwentyOrWhatFits) {
  struct Case {
    int usable_width, usable_height, width, height;
  };
  const Case cases[] = {
      {1920, 1080, 960, 720}, {1280, 1024, 960, 720}, {0, 0, 960, 720},  // unknown desktop
      {1024, 768, 921, 691},                                             // 9/10 of it is 921x691, near enough 4:3
      {800, 600, 720, 540},   {1366, 700, 840, 630},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.usable_width) + "x" + std::to_string(c.usable_height) + " usable");
    const WindowSize size = DefaultWindowSize(c.usable_width, c.usable_height);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

// For a screen that whole blocks within 3 % of 4:3 do not fit at 960x720:
// as large as the smallest such blocks where nine tenths of the desktop
// hold them (320x200: 5x6, 1600x1200; EGA: 3x4, 1920x1400; CGA: 3x7,
// 1920x1400, as 2x5 is 4 % off; Hercules: the first, 7x11, is 5040x3828).
TEST(DefaultWindowSize, LargeEnoughForWholeBlocksWhereTheDesktopIs) {
  struct Case {
    const char* what;
    int usable_width, usable_height, screen_width, screen_height, width, height;
  };
  const Case cases[] = {
      {"VGA fits at once", 1920, 1080, 640, 480, 960, 720},
      {"320x200 on 1920x1440", 1920, 1440, 320, 200, 1600, 1200},
      {"320x200 on 1920x1080: 1200 rows do not fit in 972", 1920, 1080, 320, 200, 960, 720},
      {"EGA on 1920x1440: 1920 columns do not fit in 1728", 1920, 1440, 640, 350, 960, 720},
      {"EGA on 3840x2160", 3840, 2160, 640, 350, 1920, 1400},
      {"CGA on 3840x2160", 3840, 2160, 640, 200, 1920, 1400},
      {"Hercules on 3840x2160", 3840, 2160, 720, 348, 960, 720},
      {"unknown desktop", 0, 0, 320, 200, 960, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowSize size = DefaultWindowSize(c.usable_width, c.usable_height, c.screen_width, c.screen_height);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

}  // namespace
}  // namespace retroview
