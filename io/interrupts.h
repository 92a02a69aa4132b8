#pragma once
// The host signals that end a run (SIGINT, SIGTERM, SIGHUP), and those that
// stop and continue it (SIGTSTP for Ctrl+Z, SIGCONT). They are blocked and
// taken from a signalfd, so the run notices them at its own safe points
// (waits for input, file reads) and can then put the machine away properly:
// terminal restored, screenshot written, window closed; or, for a stop, the
// terminal given back until the run goes on.

#include <functional>

namespace retroview {

struct Interrupts {
  int signal_fd = -1;  // -1: signals are not watched (a run inside a test)
};

// Blocks these signals for the whole process and opens the signalfd;
// those the process was started with ignored stay ignored.
// Call once, first thing in main, before any thread exists.
Interrupts WatchTerminationSignals();

// For a tool that only has to tidy up before it dies (rgbconv): SIGINT,
// SIGTERM and SIGHUP blocked and watched as above; Ctrl+Z keeps its default
// action.
Interrupts WatchEndingSignals();

// The terminal as a run holds it while a signal stops it: given back before
// the stop (and before a quit ends the process), taken again after the stop
// and on any continue (the shell may have changed it meanwhile). Empty: the
// run holds no terminal.
struct TerminalHold {
  std::function<void()> give_back;
  std::function<void()> take_back;
};

// Acts on every signal that has arrived, and returns once none is left:
// Ctrl+Z stops the process until it is continued, Ctrl+\ ends it at once,
// and a termination signal ends the run: its RunEnd (io/run_end.h) is
// thrown. Never blocks but for the stop.
void ActOnPendingSignals(const Interrupts& interrupts, const TerminalHold& terminal = {});

// Ends the run as the termination signal that has arrived does (its RunEnd
// is thrown): for a read or write that gave way to one.
[[noreturn]] void EndByPendingTermination(const Interrupts& interrupts);

// The number of a signal that has arrived, or 0. Never blocks.
int TakePendingSignal(const Interrupts& interrupts);

// The number of a termination signal that has arrived, or 0; stops and
// continues that came meanwhile are dropped (the run is ending). Never
// blocks.
int TakePendingTermination(const Interrupts& interrupts);

// Whether a watched signal has arrived and waits to be taken. Never blocks.
bool SignalWaiting(int signal_fd);

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT); false when a
// signal arrived on `signal_fd` first (-1: none is watched). An error on
// `fd` counts as ready: the read or write then reports it.
bool WaitUntilReady(int fd, short events, int signal_fd);

// Ends the process as the signal would have: default action, then re-raise.
[[noreturn]] void DieOfSignal(int signal_number);

// Stops the process as Ctrl+Z does (default action of SIGTSTP); returns
// once it is continued.
void StopAsCtrlZDoes();

// Whether a signal taken from TakePendingSignal stops or continues the run
// rather than ending it.
bool IsStopSignal(int signal_number);
// Ctrl+\ (SIGQUIT): the terminal is given back, then the process dies of it
// at once, its core dumped; nothing else is put away.
bool IsQuitSignal(int signal_number);
bool IsContinueSignal(int signal_number);

}  // namespace retroview
