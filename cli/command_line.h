#pragma once
// The second front end: `retroview [options] PICTURE...`. Standard output
// stays empty; messages go to standard error in English.
#include <string>
#include <vector>

#include "io/interrupts.h"
#include "io/run_end.h"

namespace retroview {

// Runs the command line to its end. A termination signal ends it as the
// RunEnd that carries it; otherwise the exit status: 0 every picture shown or
// written, 1 any failed, 2 a bad command line.
RunEnd RunCommandLine(const std::vector<std::string>& arguments, const Interrupts& interrupts);

}  // namespace retroview
