// The integer rule that places a screen on every surface, against the
// table worked out by hand, and the terminal's pictures made by it.
#include <gtest/gtest.h>

#include "format/placement.h"
#include "studio/terminal/terminal_surface.h"
#include "support/placement_cases.h"

namespace retroview::testing {
namespace {

TEST(PlaceByIntegerRule, PlacesEveryScreenAsWorkedOutByHand) {
  for (const PlacementCase& c : kPlacementCases) {
    SCOPED_TRACE(c.what);
    const Placement placed = PlaceByIntegerRule(c.screen_width, c.screen_height, c.area_width, c.area_height);
    EXPECT_EQ(placed.kind, c.placement.kind);
    EXPECT_EQ(placed.block, c.placement.block);
    EXPECT_EQ(placed.rect, c.placement.rect);
  }
}

// A screen whose left half is one colour and right half another, in rows
// of a third: what the terminal is sent must show the whole of it.
Canvas Halves(int width, int height) {
  Canvas canvas = MakeCanvas(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) canvas.at(x, y) = x < width / 2 ? 0xFF0000 : (y < height / 3 ? 0x0000FF : 0x00FF00);
  return canvas;
}

// The terminal is sent the rule's rect in every case: the screen's own
// pixels in blocks, or its columns brought to the rect's width, or all of
// it shrunk; the whole screen in it, the halves where they belong.
TEST(PlaceForTerminal, SendsTheWholeScreenInTheRulesRect) {
  for (const PlacementCase& c : kPlacementCases) {
    SCOPED_TRACE(c.what);
    const Canvas screen = Halves(c.screen_width, c.screen_height);
    const SentPicture sent = PlaceForTerminal(screen, {c.area_width, c.area_height});
    EXPECT_EQ(sent.placement, c.placement);
    if (c.placement.rect.width == 0) {
      EXPECT_EQ(sent.pixels.width, 0);
      continue;
    }
    ASSERT_EQ(sent.pixels.width * sent.block.x, c.placement.rect.width);
    ASSERT_EQ(sent.pixels.height * sent.block.y, c.placement.rect.height);
    if (c.placement.kind == PlacementKind::blocks) {
      EXPECT_EQ(sent.pixels.rgb, screen.rgb);
    }
    if (c.placement.kind == PlacementKind::whole_rows) {
      EXPECT_EQ(sent.pixels.height, c.screen_height);
    }
    // Far from the halves' meeting and the thirds', each colour as it was.
    const int w = sent.pixels.width, h = sent.pixels.height;
    if (w < 8 || h < 8) continue;
    EXPECT_EQ(sent.pixels.at(w / 8, h / 2), 0xFF0000u);
    EXPECT_EQ(sent.pixels.at(w * 7 / 8, h / 8), 0x0000FFu);
    EXPECT_EQ(sent.pixels.at(w * 7 / 8, h * 7 / 8), 0x00FF00u);
    EXPECT_EQ(sent.pixels.at(w - 1, h - 1), 0x00FF00u);
  }
}

// Whatever a terminal says of its cells and its size, the frame stays
// within what a terminal can show, worked out without overflow.
TEST(FrameArea, StaysWithinTheLargestTerminalImage) {
  struct Case {
    CellSize cell;
    int columns, rows;
    PixelArea area;
  };
  const Case cases[] = {
      {{6, 13}, 80, 24, {480, 299}},
      {{999999, 999999}, 80, 24, {kLargestTerminalImagePx, kLargestTerminalImagePx}},
      {{10, 20}, 65535, 65535, {kLargestTerminalImagePx, kLargestTerminalImagePx}},
      {{999999, 999999}, 65535, 65535, {kLargestTerminalImagePx, kLargestTerminalImagePx}},
      {{5000, 5000}, 1, 1, {kLargestTerminalImagePx, 0}},
      {{-5, 20}, 80, 24, {0, 460}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cell.width_px << "x" << c.cell.height_px << " cells, " << c.columns << "x"
                                      << c.rows);
    EXPECT_EQ(FrameArea(c.cell, c.columns, c.rows), c.area);
  }
}

}  // namespace
}  // namespace retroview::testing
