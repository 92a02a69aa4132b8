#pragma once
// The size a picture takes to fill one of the five screens without being
// distorted.

#include <string>
#include <vector>

#include "format/screens.h"
#include "picture/picture.h"

namespace retroview {

// Each screen's name and size, "hercules (720x348)", in the table's order,
// for help texts and messages.
std::vector<std::string> ScreenNamesAndSizes();

// Those joined: "hercules (720x348), cga (640x200), ...".
std::string ScreenList();

// The largest size, in the screen's own pixels, at which a picture of square
// pixels keeps its shape on the screen's 4:3 tube and still fits the screen.
// Both sides of the picture at least 1. A picture whose pixels are not
// square is given by its shape instead: its sides times a pixel's width and
// height.
PictureSize FitToScreen(long long width_px, long long height_px, const ScreenFacts& screen);

// The smallest such size that covers the whole screen (both sides at least
// the screen's), for a picture cropped to fill it.
PictureSize CoverScreen(long long width_px, long long height_px, const ScreenFacts& screen);

}  // namespace retroview
