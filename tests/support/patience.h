#pragma once
// Waiting for something that takes a moment (a window to appear, a picture to
// be drawn, a program to end), and how long before it counts as never. The
// deadline is far beyond what a sound run needs on an idle machine, so that a
// CI machine running twice as many jobs as it has cores, or the sanitizer
// build, still gets there; a sound run never waits that long. A test judges
// what it waited for, never how long it slept.
#include <chrono>
#include <functional>

namespace retroview::testing {

inline constexpr std::chrono::milliseconds kPatience{60000};
inline constexpr int kPatienceMs = static_cast<int>(kPatience.count());

// Asks `condition` until it holds or `patience` has passed; true if it held.
// The pauses between the questions grow, so that a long wait leaves the
// machine to the program being waited for.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds patience = kPatience);

}  // namespace retroview::testing
