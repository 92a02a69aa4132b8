#pragma once
// What is done to a picture on its way to an RGB file: fitted to a screen or
// scaled to a size, and perhaps laid on black at the screen's full size.

#include <optional>

#include "format/screens.h"
#include "picture/picture.h"

namespace retroview {

struct Conversion {
  const ScreenFacts* fit_screen = nullptr;  // fit to this screen (rgbconv --fit)
  std::optional<PictureSize> exact_size;    // or scale to this size (--size)
  bool pad = false;  // with fit_screen: centred on black at the screen's full size (--pad)
};

// Throws PictureError when the picture cannot be scaled.
Picture ConvertPicture(Picture picture, const Conversion& conversion);

// The picture centred on black at the screen's full size; where the margin is
// odd, the extra pixel goes to the right or the bottom. The picture fits the
// screen.
Picture PadToScreen(const Picture& picture, const ScreenFacts& screen);

}  // namespace retroview
