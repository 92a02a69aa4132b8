#pragma once
// Writing the screens of pictures as files, with no window: each picture in
// each chosen mode on an emulated PC of its own, several pictures at once.
#include <vector>

#include "cli/options.h"
#include "io/interrupts.h"
#include "io/run_end.h"
#include "pc/host/settings.h"

namespace retroview {

// The exit status (0 all written, 1 any failed, 2 a bad output plan), or the
// RunEnd of a termination signal.
RunEnd RunBatch(const CommandLine& line, const MachineSettings& settings, const Interrupts& interrupts,
                const std::vector<const ModeFacts*>& modes);

}  // namespace retroview
