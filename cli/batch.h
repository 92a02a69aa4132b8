#pragma once
// Writing the screens of pictures as files, with no window: each picture in
// each chosen mode on an emulated PC of its own, several pictures at once.
#include <string>
#include <vector>

#include "cli/options.h"
#include "io/interrupts.h"
#include "io/run_end.h"
#include "pc/host/settings.h"

namespace retroview {

// The exit status (0 all written, 1 any failed, 2 a bad output plan), or the
// RunEnd of a termination signal.
// `subfolders`: each picture's subfolder of the output folder, mirrored from
// the folder it was found in (see ExpandPictureArguments).
RunEnd RunBatch(const CommandLine& line, const std::vector<std::string>& subfolders, const MachineSettings& settings,
                const Interrupts& interrupts, const std::vector<const ModeFacts*>& modes);

}  // namespace retroview
