#pragma once
// The studio in the terminal it was started from.
#include <span>
#include <vector>

#include "format/modes.h"
#include "io/interrupts.h"
#include "io/run_end.h"
#include "pc/host/settings.h"
#include "show/load_picture.h"
#include "studio/terminal/terminal_surface.h"

namespace retroview {

// The studio in the terminal on standard input and output, drawing with
// `terminal`'s protocol, until the user ends it: the exit status, or the
// RunEnd of a signal. The terminal is given back on every way out.
RunEnd RunTerminalStudio(std::vector<LoadedPicture>& pictures, const MachineSettings& settings,
                         const Interrupts& interrupts, std::span<const ModeFacts* const> modes, const PictureLook& look,
                         int background, const Treatment& treatment, bool any_failed, const TerminalChoice& terminal);

}  // namespace retroview
