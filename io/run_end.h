#pragma once
// The end of the run as the process sees it: its exit status, or the host
// signal that ended it. Front ends return it; main turns it into the
// process's exit status after the machine has been put away. A termination
// signal, which may arrive at any wait or read, is the one end thrown: from
// there to the front end that started the run.

namespace retroview {

struct RunEnd {
  int exit_status = 0;
  int signal_number = 0;  // non-zero: ended by this host signal
};

// The end a termination signal makes: the status a shell shows for it.
constexpr RunEnd RunEndOfSignal(int signal_number) { return RunEnd{128 + signal_number, signal_number}; }

[[noreturn]] inline void EndBySignal(int signal_number) { throw RunEndOfSignal(signal_number); }

}  // namespace retroview
