// The loupe's blocks and where it lies on a surface, against values worked
// out by hand from its rule.
#include <gtest/gtest.h>

#include <vector>

#include "format/loupe.h"

namespace retroview::testing {
namespace {

// Down, the nearest whole number to level * 3W / 4H: Hercules 2160 / 1392 =
// 1.552 a level, CGA 1920 / 800 = 2.4, EGA 1920 / 1400 = 1.371, VGA 1,
// 320x200 960 / 800 = 1.2, the VGA's text 2160 / 1600 = 1.35.
TEST(LoupeBlock, IsTheLevelAcrossAndTheNearestWholeNumberDown) {
  struct Case {
    int width, height;
    BlockFactors at_1, at_2, at_4;
  };
  const Case cases[] = {
      {720, 348, {1, 2}, {2, 3}, {4, 6}}, {640, 200, {1, 2}, {2, 5}, {4, 10}}, {640, 350, {1, 1}, {2, 3}, {4, 5}},
      {640, 480, {1, 1}, {2, 2}, {4, 4}}, {320, 200, {1, 1}, {2, 2}, {4, 5}},  {720, 400, {1, 1}, {2, 3}, {4, 5}},
      {640, 960, {1, 1}, {2, 1}, {4, 2}},  // taller than 4:3: never less than one row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(LoupeBlock(c.width, c.height, 1), c.at_1);
    EXPECT_EQ(LoupeBlock(c.width, c.height, 2), c.at_2);
    EXPECT_EQ(LoupeBlock(c.width, c.height, 4), c.at_4);
  }
  EXPECT_EQ(LoupeBlock(640, 480, 0), (BlockFactors{0, 0}));
}

TEST(NextLoupeLevel, GoesFromOffThroughOneTwoFourAndOffAgain) {
  std::vector<int> levels = {0};
  for (int i = 0; i < 4; ++i) levels.push_back(NextLoupeLevel(levels.back()));
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 4, 0}));
}

// In a 960x720 surface.
TEST(PlaceLoupe, HoldsTheScreenOverTheSurfaceOrCentresIt) {
  struct Case {
    const char* what;
    int width, height, level;
    ScreenPoint centre;
    LoupePlacement placed;
  };
  const Case cases[] = {
      // 1280x960: the middle at the middle, 480 - 640 and 360 - 480.
      {"VGA 2:1 at its centre", 640, 480, 2, {0.5, 0.5}, {{2, 2}, {-160, -120, 1280, 960}, {0.5, 0.5}}},
      // Held at the top-left corner: the centre is then 480 / 1280, 360 / 960.
      {"VGA 2:1 at its corner", 640, 480, 2, {0, 0}, {{2, 2}, {0, 0, 1280, 960}, {0.375, 0.375}}},
      {"VGA 2:1 past its far corner", 640, 480, 2, {1.5, 1}, {{2, 2}, {-320, -240, 1280, 960}, {0.625, 0.625}}},
      // 720x696 is smaller both ways: centred, whatever the point.
      {"Hercules 1:1", 720, 348, 1, {0.1, 0.9}, {{1, 2}, {120, 12, 720, 696}, {0.5, 0.5}}},
      // 2560x2000: 480 - 0.25 * 2560 = -160; 360 - 0.75 * 2000 = -1140.
      {"CGA 4:1 left of its middle, low",
       640,
       200,
       4,
       {0.25, 0.75},
       {{4, 10}, {-160, -1140, 2560, 2000}, {0.25, 0.75}}},
      // 1280x1000: held at its bottom, 720 - 1000, the centre (360 + 280) / 1000.
      {"320x200 4:1 low", 320, 200, 4, {0.5, 0.99}, {{4, 5}, {-160, -280, 1280, 1000}, {0.5, 0.64}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LoupePlacement placed = PlaceLoupe(c.width, c.height, 960, 720, c.level, c.centre);
    EXPECT_EQ(placed.block, c.placed.block);
    EXPECT_EQ(placed.rect, c.placed.rect);
    EXPECT_DOUBLE_EQ(placed.centre.x, c.placed.centre.x);
    EXPECT_DOUBLE_EQ(placed.centre.y, c.placed.centre.y);
  }
  EXPECT_EQ(PlaceLoupe(640, 480, 960, 720, 0, {}), LoupePlacement{});
  EXPECT_EQ(PlaceLoupe(640, 480, 0, 720, 1, {}), LoupePlacement{});
}

// A drag moves the screen with the pointer, pixel for pixel, until its edge
// meets the surface's.
TEST(DragLoupe, MovesTheScreenByThePointersWay) {
  const LoupePlacement start = PlaceLoupe(640, 480, 960, 720, 2, {0.5, 0.5});
  struct Case {
    int dx, dy;
    PixelRect rect;
  };
  const Case cases[] = {
      {40, -30, {-120, -150, 1280, 960}},
      {-7, 3, {-167, -117, 1280, 960}},
      {500, 500, {0, 0, 1280, 960}},          // past the top-left: held there
      {-500, -500, {-320, -240, 1280, 960}},  // past the bottom-right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    EXPECT_EQ(PlaceLoupe(640, 480, 960, 720, 2, DragLoupe(start, c.dx, c.dy)).rect, c.rect);
  }
}

// Zooming keeps the screen pixel under the pointer under it, from the whole
// picture and from one level to the next, wherever the screen need not be
// held; at the corner, the screen is held over the surface.
TEST(LoupeCentreAbout, KeepsThePixelUnderThePointer) {
  struct Case {
    int width, height;
    int x, y;
  };
  const Case cases[] = {{640, 480, 240, 180}, {640, 480, 700, 500}, {720, 348, 481, 359},
                        {640, 200, 300, 400}, {320, 200, 600, 200}, {640, 350, 333, 222}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    // The whole picture in the 960x720 surface's 4:3 rect, all of it.
    PixelRect shown{0, 0, 960, 720};
    // The screen pixel at a surface pixel's centre.
    const auto under = [](int at, int start, int extent, int pixels) {
      return static_cast<int>((2 * (int64_t{at} - start) + 1) * pixels / (2 * int64_t{extent}));
    };
    int before_x = under(c.x, shown.x, shown.width, c.width);
    int before_y = under(c.y, shown.y, shown.height, c.height);
    for (const int level : kLoupeLevels) {
      const ScreenPoint centre = LoupeCentreAbout(shown, c.x, c.y, c.width, c.height, 960, 720, level);
      const LoupePlacement placed = PlaceLoupe(c.width, c.height, 960, 720, level, centre);
      const bool held_x = placed.rect.width <= 960 || placed.rect.x == 0 || placed.rect.x == 960 - placed.rect.width;
      const bool held_y = placed.rect.height <= 720 || placed.rect.y == 0 || placed.rect.y == 720 - placed.rect.height;
      const int after_x = (c.x - placed.rect.x) / placed.block.x, after_y = (c.y - placed.rect.y) / placed.block.y;
      if (!held_x) {
        EXPECT_EQ(after_x, before_x) << "level " << level;
      }
      if (!held_y) {
        EXPECT_EQ(after_y, before_y) << "level " << level;
      }
      shown = placed.rect;
      before_x = after_x;
      before_y = after_y;
    }
  }
  // From the whole VGA picture at a quarter of the surface, 2:1: the pixel
  // under (240, 180) is 160, 120; the screen starts at 240 - 2 * 160 = -80.
  const ScreenPoint centre = LoupeCentreAbout({0, 0, 960, 720}, 240, 180, 640, 480, 960, 720, 2);
  EXPECT_EQ(PlaceLoupe(640, 480, 960, 720, 2, centre).rect, (PixelRect{-80, -60, 1280, 960}));
}

}  // namespace
}  // namespace retroview::testing
