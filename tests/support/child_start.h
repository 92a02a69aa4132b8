#pragma once
// What a program under test starts with: the environment and the signals a
// user's shell would give it, whatever the test program itself has changed.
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

// In the child between fork and exec: no signal blocked, and the ones the
// viewer handles at their default, as a shell hands them to a program it
// runs. Test programs ignore SIGPIPE while they feed a viewer, and an ignored
// signal stays ignored across exec, where the viewer keeps it so (as under
// nohup). Only calls that are safe after fork.
void DefaultSignalsInChild();

}  // namespace retroview::testing
