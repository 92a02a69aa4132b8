#pragma once
// The environment the measured programs get: this process's own, less the
// variables that would change what the viewer does.
#include <string>
#include <vector>

namespace retroview::bench {

// This process's environment without the variables whose names start with
// one of `prefixes`.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& prefixes);

// Without the viewer's settings, then RETROVIEW_DISPLAY=none: the viewer runs
// headless, draws no window and writes no screenshot.
std::vector<std::string> HeadlessEnvironment();

}  // namespace retroview::bench
