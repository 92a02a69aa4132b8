#pragma once
// Finding and opening the window module (retroview-window.so), the only part
// of the program that loads SDL and the window system's libraries. It is
// opened the first time a window is wanted, so a run without one never
// loads them.
#include <string>
#include <vector>

#include "pc/host/window_abi.h"

namespace retroview {

inline constexpr const char* kWindowModuleName = "retroview-window.so";

// Where the module is looked for, in order, for the program at `program_path`:
// beside it (the build folder), then where an install puts it
// (<prefix>/bin/retroview and <prefix>/libexec/retroview/).
std::vector<std::string> WindowModulePlaces(const std::string& program_path);

// The module's table, or nullptr with the reason in `why_not`. The module
// stays loaded to the end of the process: unloading would run SDL's and the
// client libraries' destructors behind their backs, and after a lost display
// server nothing of them may run at all.
const RetroviewWindowApi* LoadWindowModule(std::string& why_not);

}  // namespace retroview
