// retroview: the emulated PC is set up from the host, the viewer runs on it,
// and its end becomes the process's exit status.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.h"

#include "capture/screenshot.h"
#include "control/run_viewer.h"
#include "display/bgi_drivers.h"
#include "io/host_line.h"
#include "io/output_file.h"
#include "io/standard_descriptors.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  using namespace retroview;
  // The dialogue writes its screen into nothing as it always has; a picture
  // the command line writes to a closed standard output is not written.
  OpenMissingStandardDescriptors(argc > 1 ? ClosedOutputs::failed : ClosedOutputs::discarded);
  const Interrupts interrupts = WatchTerminationSignals();
  signal(SIGPIPE, SIG_IGN);  // a closed output pipe is a failed write, not a death
  GuardTemporariesAgainstSignals();
  if (argc > 1) {
    // The command line; without arguments the dialogue, as it always was.
    const RunEnd end = RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), interrupts);
    if (end.signal_number != 0) DieOfSignal(end.signal_number);
    return end.exit_status;
  }
  const MachineSettings settings =
      ReadMachineSettings([](const char* name) { return std::getenv(name); },
                          [](const std::string& line) { WriteHostLine(STDERR_FILENO, line); });
  // The screenshot is written as the command line writes it.
  Pc pc = MakePc(settings, {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, interrupts, WriteScreenshot});
  RunEnd end = RunViewer(pc, {kCgaDriverImage, kEgaVgaDriverImage, kHercDriverImage});
  ShutDownPc(pc);
  // A signal that came while the run was ending, after its last wait, ends
  // it as the signal would have: blocking it only put it off.
  if (end.signal_number == 0) end.signal_number = TakePendingTermination(interrupts);
  if (end.signal_number != 0) DieOfSignal(end.signal_number);
  return end.exit_status;
}
