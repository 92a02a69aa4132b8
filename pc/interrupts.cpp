#include "pc/interrupts.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

namespace retroview {
namespace {

// The signals that end a run. One the caller has set to be ignored (nohup,
// a script's background job) stays ignored: it is neither blocked nor
// watched, since a blocked signal is queued even when ignored.
sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&set, signal_number);
  }
  return set;
}

}  // namespace

Interrupts WatchTerminationSignals() {
  const sigset_t set = TerminationSignals();
  sigprocmask(SIG_BLOCK, &set, nullptr);
  return {signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC)};
}

int TakePendingSignal(const Interrupts& interrupts) {
  if (interrupts.signal_fd < 0) return 0;
  signalfd_siginfo info{};
  if (read(interrupts.signal_fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
  return static_cast<int>(info.ssi_signo);
}

void DieOfSignal(int signal_number) {
  signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  std::_Exit(128 + signal_number);  // not reached
}

void CloseInterrupts(Interrupts& interrupts) {
  if (interrupts.signal_fd >= 0) close(interrupts.signal_fd);
  interrupts.signal_fd = -1;
}

}  // namespace retroview
