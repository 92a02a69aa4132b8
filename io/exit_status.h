#pragma once
// The command line's exit statuses besides 0 (everything shown or written)
// and a signal's.

namespace retroview {

inline constexpr int kExitFailed = 1;  // some picture could not be shown or written
inline constexpr int kExitUsage = 2;   // the command line itself is wrong

}  // namespace retroview
