#pragma once
// The integer rule worked out by hand for the surfaces' sizes, one table
// for every surface's test: the window's, the terminal's (xterm's cells of
// 6 x 13 pixels, all but the last line, within what xterm shows: 1000 x
// 1000 as it comes, more with maxGraphicSize) and the rule's own.
//
// A pair of blocks x, y counts as 4:3 where |3Wx - 4Hy| <= 3 % of 4Hy, and
// the largest that fits is taken; where none fits, the most whole rows a
// row that fit, the width the exact 4:3 of the height, rounded; where not
// even one row a row fits, the largest 4:3 the area holds. Centred.
#include "format/placement.h"

namespace retroview::testing {

struct PlacementCase {
  const char* what;
  int screen_width, screen_height, area_width, area_height;
  Placement placement;
};

inline constexpr PlacementKind kBlocks = PlacementKind::blocks, kRows = PlacementKind::whole_rows,
                               kShrunk = PlacementKind::shrunk;

// xterm's frame areas: 80x24 cells are 480 x 299 pixels, 130x50 780 x 637,
// 262x90 1572 x 1157 (1000 x 1000 within xterm's own limit).
inline constexpr int kXterm80x24[2] = {480, 299}, kXterm130x50[2] = {780, 637}, kXterm262x90[2] = {1572, 1157},
                     kXterm262x90Stock[2] = {1000, 1000};

inline constexpr PlacementCase kPlacementCases[] = {
    // 299 rows hold not one of Hercules' 348, EGA's 350, VGA's 480: 4:3 of
    // 299 is 398.7, so 399 x 299.
    {"Hercules in xterm 80x24", 720, 348, 480, 299, {kShrunk, {0, 0}, {40, 0, 399, 299}}},
    {"EGA in xterm 80x24", 640, 350, 480, 299, {kShrunk, {0, 0}, {40, 0, 399, 299}}},
    {"VGA in xterm 80x24", 640, 480, 480, 299, {kShrunk, {0, 0}, {40, 0, 399, 299}}},
    // One row a row: 4:3 of 200 is 266.7.
    {"CGA in xterm 80x24", 640, 200, 480, 299, {kRows, {0, 1}, {106, 49, 267, 200}}},
    {"320x200 in xterm 80x24", 320, 200, 480, 299, {kRows, {0, 1}, {106, 49, 267, 200}}},
    {"VGA text in xterm 80x24", 720, 400, 480, 299, {kShrunk, {0, 0}, {40, 0, 399, 299}}},
    // 4:3 of 348 is 464; of 400, 533.3; of 350, 466.7.
    {"Hercules in xterm 130x50", 720, 348, 780, 637, {kRows, {0, 1}, {158, 144, 464, 348}}},
    {"CGA in xterm 130x50", 640, 200, 780, 637, {kRows, {0, 2}, {123, 118, 533, 400}}},
    {"EGA in xterm 130x50", 640, 350, 780, 637, {kRows, {0, 1}, {156, 143, 467, 350}}},
    {"VGA in xterm 130x50", 640, 480, 780, 637, {kBlocks, {1, 1}, {70, 78, 640, 480}}},
    {"320x200 in xterm 130x50", 320, 200, 780, 637, {kRows, {0, 2}, {123, 118, 533, 400}}},
    {"VGA text in xterm 130x50", 720, 400, 780, 637, {kRows, {0, 1}, {123, 118, 533, 400}}},
    // Within 1000 x 1000: 2 rows of 348 (928 x 696), 3 of 200 (800 x 600).
    {"Hercules in xterm 262x90 as it comes", 720, 348, 1000, 1000, {kRows, {0, 2}, {36, 152, 928, 696}}},
    {"CGA in xterm 262x90 as it comes", 640, 200, 1000, 1000, {kRows, {0, 3}, {100, 200, 800, 600}}},
    {"EGA in xterm 262x90 as it comes", 640, 350, 1000, 1000, {kRows, {0, 2}, {33, 150, 933, 700}}},
    {"VGA in xterm 262x90 as it comes", 640, 480, 1000, 1000, {kBlocks, {1, 1}, {180, 260, 640, 480}}},
    {"320x200 in xterm 262x90 as it comes", 320, 200, 1000, 1000, {kRows, {0, 3}, {100, 200, 800, 600}}},
    // 2 rows of 400 would be 1067 wide.
    {"VGA text in xterm 262x90 as it comes", 720, 400, 1000, 1000, {kRows, {0, 1}, {233, 300, 533, 400}}},
    // 1572 x 1157: Hercules 2x3 (1440 x 1044) is 3.4 % off, EGA's 3x4 and
    // 320x200's 5x6 need 1920 x 1400 and 1600 x 1200.
    {"Hercules in xterm 262x90", 720, 348, 1572, 1157, {kRows, {0, 3}, {90, 56, 1392, 1044}}},
    {"CGA in xterm 262x90", 640, 200, 1572, 1157, {kRows, {0, 5}, {119, 78, 1333, 1000}}},
    {"EGA in xterm 262x90", 640, 350, 1572, 1157, {kRows, {0, 3}, {86, 53, 1400, 1050}}},
    {"VGA in xterm 262x90", 640, 480, 1572, 1157, {kBlocks, {2, 2}, {146, 98, 1280, 960}}},
    {"320x200 in xterm 262x90", 320, 200, 1572, 1157, {kRows, {0, 5}, {119, 78, 1333, 1000}}},
    {"VGA text in xterm 262x90", 720, 400, 1572, 1157, {kRows, {0, 2}, {252, 178, 1067, 800}}},
    // The window: its first size, and one large enough for EGA's and
    // 320x200's blocks.
    {"Hercules in 960x720", 720, 348, 960, 720, {kRows, {0, 2}, {16, 12, 928, 696}}},
    {"VGA in 960x720", 640, 480, 960, 720, {kBlocks, {1, 1}, {160, 120, 640, 480}}},
    {"EGA in 1920x1440", 640, 350, 1920, 1440, {kBlocks, {3, 4}, {0, 20, 1920, 1400}}},
    {"320x200 in 1600x1200", 320, 200, 1600, 1200, {kBlocks, {5, 6}, {0, 0, 1600, 1200}}},
    // Too narrow for one row a row at 4:3 (853 x 640 wanted): the largest
    // 4:3 in 639 x 1000, 639 x 479.
    {"VGA in 639x1000", 640, 480, 639, 1000, {kShrunk, {0, 0}, {0, 260, 639, 479}}},
    {"VGA in 1x1", 640, 480, 1, 1, {kShrunk, {0, 0}, {0, 0, 1, 1}}},
    {"VGA in nothing", 640, 480, 0, 0, {kShrunk, {0, 0}, {}}},
};

}  // namespace retroview::testing
