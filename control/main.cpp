// retroview: the emulated PC is set up from the host, the viewer runs on it,
// and its end becomes the process's exit status.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "control/run_viewer.h"
#include "display/bgi_drivers.h"
#include "pc/host/host_line.h"
#include "pc/machine.h"

int main() {
  using namespace retroview;
  const Interrupts interrupts = WatchTerminationSignals();
  signal(SIGPIPE, SIG_IGN);  // a closed output pipe is a failed write, not a death
  const MachineSettings settings = ReadMachineSettings(
      [](const char* name) { return std::getenv(name); },
      [](const std::string& line) { WriteHostLine(STDERR_FILENO, line); });
  Pc pc = MakePc(settings, {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, interrupts});
  RunEnd end = RunViewer(pc, {kCgaDriverImage, kEgaVgaDriverImage, kHercDriverImage});
  ShutDownPc(pc);
  // A signal that came while the run was ending, after its last wait, ends
  // it as the signal would have: blocking it only put it off.
  if (end.signal_number == 0) end.signal_number = TakePendingTermination(interrupts);
  if (end.signal_number != 0) DieOfSignal(end.signal_number);
  return end.exit_status;
}
