#pragma once
// The size a picture takes to fill one of the five screens without being
// distorted.

#include <string>

#include "format/screens.h"
#include "picture/picture.h"

namespace retroview {

// The screens' names and sizes, "hercules (720x348), cga (640x200), ...",
// for help texts and messages.
std::string ScreenList();

// The largest size, in the screen's own pixels, at which a picture of square
// pixels keeps its shape on the screen's 4:3 tube and still fits the screen.
// Both sides of the picture at least 1.
PictureSize FitToScreen(int width_px, int height_px, const ScreenFacts& screen);

}  // namespace retroview
