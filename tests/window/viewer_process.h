#pragma once
// The built viewer running beside the test, so that the test can look at its
// window and act on it while it waits: standard input is a pipe the test
// writes and closes, both output streams go to files.
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "window/x_display.h"

namespace retroview::testing {

struct ViewerEnd {
  int exit_status = -1;  // -1 when ended by a signal
  int term_signal = 0;
  bool timed_out = false;
};

class ViewerProcess {
 public:
  // Starts the viewer in `dir` with the environment changed as given (a value
  // of std::nullopt removes the variable) and the command line's arguments.
  ViewerProcess(const std::string& dir, const std::map<std::string, std::optional<std::string>>& env,
                const std::vector<std::string>& args = {});
  ~ViewerProcess();  // kills the viewer if it still runs
  ViewerProcess(const ViewerProcess&) = delete;
  ViewerProcess& operator=(const ViewerProcess&) = delete;

  void Type(const std::string& text);  // onto standard input
  void EndInput();                     // closes standard input
  bool Running();
  void Signal(int signal_number);
  ViewerEnd Wait(int timeout_ms);

  // Holds the viewer at the moment it ends, before the system closes what it
  // left open (its connection to the display server among them), asks
  // `look`, then lets it end. Call before what makes it end (a signal, the
  // input); the signals meanwhile reach it as they would. Returns what `look`
  // said, or nothing if the viewer cannot be held (tracing not allowed here)
  // or did not end within the patience.
  std::optional<bool> LookAtItsEnd(const std::function<void()>& make_it_end, const std::function<bool()>& look);

  std::string Out() const;  // everything written to standard output so far
  std::string Err() const;
  pid_t pid() const { return pid_; }
  // Asleep in its wait for input (the console and the signals, nothing
  // else), not busy and not waiting for a display server's answer.
  bool AwaitsInput() const;

 private:
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  std::string out_path_, err_path_;
  std::optional<ViewerEnd> end_;
};

// The viewer's window once it is shown on the display; "" (and a test
// failure naming what the viewer said) when the viewer ends first or the
// patience is used up.
std::string AwaitViewerWindow(const VirtualDisplay& display, ViewerProcess& viewer);

}  // namespace retroview::testing
