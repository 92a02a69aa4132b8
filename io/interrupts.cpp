#include "io/interrupts.h"

#include "io/output_file.h"
#include "io/run_end.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

namespace retroview {
namespace {

// The signals the run takes at its safe points. One the caller has set to be
// ignored (nohup, a script's background job) stays ignored: it is neither
// blocked nor watched, since a blocked signal is queued even when ignored.
// SIGCONT continues a stopped process whether blocked or not; watching it
// lets the run take up its terminal again after a stop it did not see coming.
sigset_t SignalsToWatch(std::initializer_list<int> signal_numbers) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : signal_numbers) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&set, signal_number);
  }
  return set;
}

Interrupts Watch(const sigset_t& set) {
  sigprocmask(SIG_BLOCK, &set, nullptr);
  return {signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC)};
}

}  // namespace

Interrupts WatchTerminationSignals() {
  return Watch(SignalsToWatch({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT}));
}

Interrupts WatchEndingSignals() { return Watch(SignalsToWatch({SIGINT, SIGTERM, SIGHUP})); }

int TakePendingSignal(const Interrupts& interrupts) {
  if (interrupts.signal_fd < 0) return 0;
  signalfd_siginfo info{};
  if (read(interrupts.signal_fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
  return static_cast<int>(info.ssi_signo);
}

int TakePendingTermination(const Interrupts& interrupts) {
  for (;;) {
    const int signal_number = TakePendingSignal(interrupts);
    if (signal_number == 0 || !(IsStopSignal(signal_number) || IsContinueSignal(signal_number))) return signal_number;
  }
}

bool IsQuitSignal(int signal_number) { return signal_number == SIGQUIT; }

void EndByPendingTermination(const Interrupts& interrupts) { EndBySignal(TakePendingTermination(interrupts)); }

void ActOnPendingSignals(const Interrupts& interrupts, const TerminalHold& terminal) {
  for (int signal_number; (signal_number = TakePendingSignal(interrupts)) != 0;) {
    if (IsQuitSignal(signal_number)) {
      if (terminal.give_back) terminal.give_back();
      DieOfSignal(signal_number);
    }
    if (IsStopSignal(signal_number)) {
      if (terminal.give_back) terminal.give_back();
      StopAsCtrlZDoes();
      if (terminal.take_back) terminal.take_back();
    } else if (IsContinueSignal(signal_number)) {
      if (terminal.take_back) terminal.take_back();
    } else {
      EndBySignal(signal_number);
    }
  }
}

bool SignalWaiting(int signal_fd) {
  if (signal_fd < 0) return false;
  pollfd ready{signal_fd, POLLIN, 0};
  return poll(&ready, 1, 0) > 0;
}

bool WaitUntilReady(int fd, short events, int signal_fd) {
  for (;;) {
    pollfd fds[2] = {{fd, events, 0}, {signal_fd, POLLIN, 0}};
    const int ready = poll(fds, signal_fd >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    return !(ready > 0 && signal_fd >= 0 && fds[1].revents != 0);
  }
}

void DieOfSignal(int signal_number) {
  // A writer's temporary is left only by a death that does not unwind.
  RemoveTemporariesNow();
  signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  std::_Exit(128 + signal_number);  // not reached
}

void StopAsCtrlZDoes() {
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stopped here until continued
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

bool IsStopSignal(int signal_number) { return signal_number == SIGTSTP; }
bool IsContinueSignal(int signal_number) { return signal_number == SIGCONT; }

}  // namespace retroview
