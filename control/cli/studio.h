#pragma once
// The studio: the pictures of the command line in a window, the mode
// switched live by its key, all modes side by side, the original to compare.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "control/cli/load_picture.h"
#include "control/cli/terminal_surface.h"
#include "format/modes.h"
#include "io/interrupts.h"
#include "io/run_end.h"
#include "pc/host/settings.h"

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

// The studio in the terminal on standard input and output, drawing with
// `terminal`'s protocol, until the user ends it: the exit status, or the
// RunEnd of a signal. The terminal is given back on every way out.
RunEnd RunTerminalStudio(std::vector<LoadedPicture>& pictures, const MachineSettings& settings,
                         const Interrupts& interrupts, std::span<const ModeFacts* const> modes, const PictureLook& look,
                         int background, const Treatment& treatment, bool any_failed, const TerminalChoice& terminal);

}  // namespace retroview
