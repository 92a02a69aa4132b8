#pragma once
// The studio: the pictures of the command line in a window, the mode
// switched live by its key, all modes side by side, the original to compare.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/modes.h"
#include "io/interrupts.h"
#include "io/run_end.h"
#include "pc/host/settings.h"
#include "show/load_picture.h"
#include "studio/studio_surface.h"

namespace retroview {

// Runs the studio until the user ends it. Returns nothing when no window
// can be opened (with the reason in `why_not`), so that the caller can go
// on without one; otherwise the exit status, or the RunEnd of a signal.
// `modes`: the first is shown first; where there are several, N steps
// through them alone. `background`: colour 0 of CGA's four-colour modes
// (0..15, or kAutoBackground), as the batch draws them.
std::optional<RunEnd> RunStudio(std::vector<LoadedPicture>& pictures, const MachineSettings& settings,
                                const Interrupts& interrupts, std::span<const ModeFacts* const> modes,
                                const PictureLook& look, int background, const Treatment& treatment, bool any_failed,
                                std::string& why_not);

// The frames of the animations among the pictures counted, with their
// delays, to be played; each frame is decoded only when it is shown.
void CountAnimationFrames(std::vector<LoadedPicture>& pictures);

// The studio on a surface ready to show, `width` x `height` its pixels (0:
// the window's own): the first frame shown, then the user's input answered
// until the studio ends. `open` shows the surface with the first title
// (nullptr: it shows already); nothing is returned when it cannot.
std::optional<RunEnd> RunStudioOn(StudioSurface& surface, std::vector<LoadedPicture>& pictures,
                                  const MachineSettings& settings, const Interrupts& interrupts,
                                  std::span<const ModeFacts* const> modes, const PictureLook& look, int background,
                                  const Treatment& treatment, bool any_failed, int width, int height,
                                  const std::function<bool(const std::string& title)>& open);

}  // namespace retroview
