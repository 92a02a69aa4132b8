// The window's geometry: the 4:3 picture in any window, and sharp scaling
// checked by sampling the enlarged screen as a linear filter does.
#include "pc/host/window_scaling.h"

#include <gtest/gtest.h>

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

// Integer scaling where the screen's block factors fit: those blocks times
// the largest whole number that fits, centred (worked out by hand).
TEST(PlanIntegerScale, TheScreensBlocksTimesTheLargestNumberThatFits) {
  struct Case {
    int screen_width, screen_height, area_width, area_height;
    BlockFactors block;
    PixelRect rect;
  };
  const Case cases[] = {
      {720, 348, 1920, 1080, {2, 3}, {240, 18, 1440, 1044}},  // Hercules: 2x3 once
      {640, 200, 1920, 1080, {2, 5}, {320, 40, 1280, 1000}},  // CGA: 2x5 once
      {640, 350, 1920, 1440, {3, 4}, {0, 20, 1920, 1400}},    // EGA: 3x4 once
      {640, 480, 1920, 1080, {2, 2}, {320, 60, 1280, 960}},   // VGA: 1x1 twice
      {640, 480, 960, 720, {1, 1}, {160, 120, 640, 480}},
      {320, 200, 1920, 1200, {5, 6}, {160, 0, 1600, 1200}},     // 320x200: 5x6 once
      {320, 200, 3840, 2160, {5, 6}, {1120, 480, 1600, 1200}},  // twice would be 3200x2400
      {720, 348, 2880, 2088, {4, 6}, {0, 0, 2880, 2088}},       // Hercules: 2x3 twice, exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.screen_width << "x" << c.screen_height << " in " << c.area_width << "x"
                                      << c.area_height);
    const IntegerScale plan = PlanIntegerScale(c.screen_width, c.screen_height, c.area_width, c.area_height);
    EXPECT_EQ(plan.block, c.block);
    EXPECT_EQ(plan.rect.x, c.rect.x);
    EXPECT_EQ(plan.rect.y, c.rect.y);
    EXPECT_EQ(plan.rect.width, c.rect.width);
    EXPECT_EQ(plan.rect.height, c.rect.height);
  }
}

// Where even the block factors do not fit: the largest blocks that fit with
// the shape nearest 4:3, off by |3Wx - 4Hy| / 4Hy (by hand, in a 960x720
// window: Hercules 1x1 0.55, 1x2 0.22; CGA 1x1 1.4, 1x2 0.2, 1x3 0.2; EGA
// 1x1 0.37, 1x2 0.31; 320x200 1x1, 2x2, 2x3, 3x3 all 0.2, the others
// further off). Smaller than the screen, nothing fits.
TEST(PlanIntegerScale, OtherwiseTheLargestBlocksThatFitNearest43) {
  struct Case {
    int screen_width, screen_height;
    BlockFactors block;
  };
  for (const Case& c :
       {Case{720, 348, {1, 2}}, Case{640, 200, {1, 3}}, Case{640, 350, {1, 2}}, Case{320, 200, {3, 3}}}) {
    const IntegerScale plan = PlanIntegerScale(c.screen_width, c.screen_height, 960, 720);
    EXPECT_EQ(plan.block, c.block) << c.screen_width << "x" << c.screen_height;
    EXPECT_EQ(plan.rect.width, c.screen_width * c.block.x);
    EXPECT_EQ(plan.rect.height, c.screen_height * c.block.y);
  }
  EXPECT_EQ(PlanIntegerScale(640, 480, 639, 1000).rect.width, 0);
  EXPECT_EQ(PlanIntegerScale(640, 480, 1000, 479).rect.width, 0);
}

// At every window size: whole blocks of one size, inside the window,
// centred, and no larger multiple of the chosen shape would fit.
TEST(PlanIntegerScale, BlocksFitCentredAndAsLargeAsTheyCan) {
  const int screens[][2] = {{720, 348}, {640, 200}, {640, 350}, {640, 480}, {320, 200}};
  for (const auto& [sw, sh] : screens)
    for (int aw = 200; aw <= 4000; aw += 97)
      for (int ah = 150; ah <= 2400; ah += 89) {
        const IntegerScale plan = PlanIntegerScale(sw, sh, aw, ah);
        if (aw < sw || ah < sh) {
          ASSERT_EQ(plan.rect.width, 0);
          continue;
        }
        SCOPED_TRACE(::testing::Message() << sw << "x" << sh << " in " << aw << "x" << ah);
        ASSERT_GE(plan.block.x, 1);
        ASSERT_GE(plan.block.y, 1);
        ASSERT_EQ(plan.rect.width, sw * plan.block.x);
        ASSERT_EQ(plan.rect.height, sh * plan.block.y);
        ASSERT_LE(plan.rect.width, aw);
        ASSERT_LE(plan.rect.height, ah);
        ASSERT_EQ(plan.rect.x, (aw - plan.rect.width) / 2);
        ASSERT_EQ(plan.rect.y, (ah - plan.rect.height) / 2);
        const BlockFactors base = SquarestBlockFactors(sw, sh);
        if (sw * base.x <= aw && sh * base.y <= ah) {
          ASSERT_EQ(plan.block.x % base.x, 0);
          ASSERT_EQ(plan.block.x / base.x * base.y, plan.block.y);
          const int next = plan.block.x / base.x + 1;
          ASSERT_TRUE(sw * base.x * next > aw || sh * base.y * next > ah);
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

}  // namespace
}  // namespace retroview
