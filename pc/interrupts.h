#pragma once
// The host signals that end a run (SIGINT, SIGTERM, SIGHUP). They are blocked
// and taken from a signalfd, so the run notices them at its own safe points
// (waits for input, file reads) and can then put the machine away properly:
// terminal restored, screenshot written, window closed.

namespace retroview {

struct Interrupts {
  int signal_fd = -1;  // -1: signals are not watched (a run inside a test)
};

// Blocks the three signals for the whole process and opens the signalfd;
// those the process was started with ignored stay ignored.
// Call once, first thing in main, before any thread exists.
Interrupts WatchTerminationSignals();

// The number of a signal that has arrived, or 0. Never blocks.
int TakePendingSignal(const Interrupts& interrupts);

// Ends the process as the signal would have: default action, then re-raise.
[[noreturn]] void DieOfSignal(int signal_number);

void CloseInterrupts(Interrupts& interrupts);

}  // namespace retroview
