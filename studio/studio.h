#pragma once
// The studio: the pictures of the command line on a surface (a window or a
// terminal), the mode switched live by its key, all modes side by side, the
// original to compare.
#include <span>
#include <vector>

#include "format/modes.h"
#include "io/interrupts.h"
#include "io/result.h"
#include "io/run_end.h"
#include "show/load_picture.h"
#include "show/request.h"
#include "studio/studio_surface.h"

namespace retroview {

// The frames of the animations among the pictures counted, with their
// delays, to be played; each frame is decoded only when it is shown.
void CountAnimationFrames(std::vector<LoadedPicture>& pictures);

// Runs the studio on the surface until the user ends it: the exit status
// (kExitFailed where a picture could not be shown), or the RunEnd of a
// signal. `modes`: the first is shown first; where there are several, N
// steps through them alone. Why not where the surface cannot be shown, for
// the caller to go on without it.
Result<RunEnd> RunStudio(std::vector<LoadedPicture>& pictures, const ShowRequest& request, const Interrupts& interrupts,
                         std::span<const ModeFacts* const> modes, StudioSurface& surface);

}  // namespace retroview
