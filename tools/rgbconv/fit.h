#pragma once
// The screens of the viewer's display modes, and the size a picture takes to
// fill one of them without being distorted.

#include <string_view>

namespace rgbconv {

struct DisplayMode {
  const char* name;
  int width_px;
  int height_px;
};

// nullptr for a name that is no display mode.
const DisplayMode* FindDisplayMode(std::string_view name);

// The list of mode names and sizes, for help texts and messages.
const char* DisplayModeList();

struct PictureSize {
  int width_px;
  int height_px;
};

// The largest size, in the mode's own pixels, at which a picture of square
// pixels keeps its shape on the mode's 4:3 screen and still fits that screen.
PictureSize FitToMode(int width_px, int height_px, const DisplayMode& mode);

}  // namespace rgbconv
