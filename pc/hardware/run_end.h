#pragma once
// The end of the run. Everything that ends the emulated process (the normal
// end, a run-time error, the graphics library's stop, a signal) throws one
// RunEnd; main turns it into the process's exit status after the machine has
// been put away, and a test that drives a whole run in-process catches it.

namespace retroview {

struct RunEnd {
  int exit_status = 0;
  int signal_number = 0;  // non-zero: ended by this host signal
};

[[noreturn]] inline void EndProcess(int exit_status) { throw RunEnd{exit_status, 0}; }

}  // namespace retroview
