#pragma once
// The command line's pictures shown rather than written: in the studio (a
// window, else a terminal that draws pictures), as terminal pictures on
// standard output, or drawn headless for the screenshot.
#include <span>
#include <vector>

#include "cli/options.h"
#include "format/modes.h"
#include "io/interrupts.h"
#include "io/run_end.h"
#include "show/load_picture.h"
#include "show/request.h"

namespace retroview {

// The request of the command line's options on the machine.
ShowRequest RequestOf(const CommandLine& line, const MachineSettings& settings);

// The pictures of the command line, each looked at once; one that cannot be
// read is said, and kept with its failure for the studio to show.
std::vector<LoadedPicture> LoadPictures(const CommandLine& line, const ShowRequest& request,
                                        const Interrupts& interrupts, bool& any_failed);

// Shows the pictures the way the machine and the options allow, in the
// first of `modes` (the studio steps through them alone where there are
// several): the exit status. A termination signal is thrown on as the
// RunEnd that carries it.
RunEnd ShowPictures(const CommandLine& line, const ShowRequest& request, const Interrupts& interrupts,
                    std::span<const ModeFacts* const> modes, bool any_failed);

}  // namespace retroview
