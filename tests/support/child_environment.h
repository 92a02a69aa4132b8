#pragma once
// The environment a program under test starts with.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace retroview::testing {

// This process's environment without any of the viewer's own settings (every
// RETROVIEW_ variable), then `changes` (a value of std::nullopt removes the
// variable). A setting left in the shell that runs the tests, such as
// RETROVIEW_SCREENSHOT_SCALE=2, so reaches no run a test has not asked for.
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::optional<std::string>>& changes);

// Pointers into `environment` for execve, ended by a null pointer.
std::vector<char*> EnvironmentPointers(std::vector<std::string>& environment);

}  // namespace retroview::testing
