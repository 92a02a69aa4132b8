#pragma once
// Frames made of a picture's screens, as every front end shows them: all
// modes side by side with the original, and the original alone.
#include <cstddef>

#include "frames/canvas.h"
#include "frames/studio_frames.h"
#include "io/result.h"
#include "pc/host/settings.h"
#include "show/screen_cache.h"

namespace retroview {

// The picture as it was given to the road for the screen, on the screen's
// pixels; or why it cannot be shown.
Result<Canvas> OriginalOf(LoadedPicture& picture, Screen screen);

// The contact sheet of the picture, `width` x `height`: every mode's screen
// in the monitor's tint, then the original.
Canvas SheetOfPicture(ScreenCache& cache, size_t picture, MonitorTint tint, const StudioFonts& fonts, int width,
                      int height);

}  // namespace retroview
