#include "pc/machine.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "capture/screenshot.h"
#include "io/host_line.h"
#include "io/shown_text.h"
#include "pc/hardware/run_end.h"
#include "pc/host/monitor_keys.h"
#include "pc/host/window_title.h"

namespace retroview {
namespace {

void TakeScreenshot(Pc& pc) {
  if (pc.settings.screenshot_path.empty()) return;
  std::string error;
  if (!WriteScreenshot(pc.video, pc.settings.screenshot_path, pc.interrupts.signal_fd, error,
                       pc.settings.screenshot_scale))
    HostNotice(pc, "retroview: cannot write the screenshot " + pc.settings.screenshot_path + ": " + error);
}

void SayNoWindow(Pc& pc, const std::string& why_not) {
  Monitor& monitor = pc.monitor;
  // Said once; the rest of the run behaves as without a display.
  monitor.display = DisplayKind::none;
  if (monitor.said_no_window) return;
  monitor.said_no_window = true;
  const std::string& path = pc.settings.screenshot_path;
  HostNotice(pc, "retroview: the picture cannot be shown (" + why_not + "); " +
                     (path.empty() ? "set RETROVIEW_SCREENSHOT=picture.png to save it"
                                   : "it is saved to " + path + " (RETROVIEW_SCREENSHOT)"));
}

bool WindowWanted(const Pc& pc) {
  return pc.monitor.display == DisplayKind::window && pc.settings.adapter != AdapterKind::none;
}

// The window prepared beforehand is shown; its first frame comes with the
// next one due, so a picture drawn within a frame interval is shown whole
// in its first frame.
void OpenMonitor(Pc& pc) {
  Monitor& monitor = pc.monitor;
  if (!WindowWanted(pc)) return;
  PrepareMonitor(pc);
  std::string why_not = monitor.why_not_prepared;
  if (monitor.prepared != nullptr) {
    const std::string name = monitor.picture_name.empty() ? "(standard input)" : monitor.picture_name;
    const std::string title = WindowTitle({WindowTitleOfScreen(*FindScreenOfMode(pc.video.mode)), name});
    SetWindowScaling(*monitor.prepared, monitor.scaling);
    if (ShowWindow(*monitor.prepared, title, why_not)) monitor.window = std::move(monitor.prepared);
    monitor.fullscreen = false;  // every window opens in its frame
    monitor.prepared.reset();
  }
  if (monitor.window == nullptr) {
    SayNoWindow(pc, why_not);
    return;
  }
  monitor.presented_writes = pc.video.writes - 1;  // nothing shown yet
  monitor.last_frame = std::chrono::steady_clock::now();
}

// Ends the run if a termination signal has arrived. Ctrl+Z stops it here,
// with the terminal given back while it is stopped; a continue (also after a
// stop from outside) puts a waiting key read's terminal mode back.
void EndIfSignalled(Pc& pc) {
  for (;;) {
    const int signal_number = TakePendingSignal(pc.interrupts);
    if (signal_number == 0) return;
    if (IsQuitSignal(signal_number)) {
      RestoreTerminal(pc.console);
      DieOfSignal(signal_number);
    }
    if (IsStopSignal(signal_number)) {
      GiveTerminalBackForStop(pc.console);
      StopAsCtrlZDoes();
      TakeTerminalBackAfterStop(pc.console);
    } else if (IsContinueSignal(signal_number)) {
      TakeTerminalBackAfterStop(pc.console);
    } else {
      throw RunEnd{128 + signal_number, signal_number};
    }
  }
}

bool FrameStale(const Pc& pc) { return pc.monitor.presented_writes != pc.video.writes; }

std::chrono::steady_clock::time_point NextFrameDue(const Monitor& monitor) {
  return monitor.last_frame + kFrameInterval;
}

// Shows a frame if the adapter changed since the last one and one is due
// (or `now_if_stale`), and takes the window's events.
void ServiceWindow(Pc& pc, bool now_if_stale) {
  Monitor& monitor = pc.monitor;
  if (monitor.window == nullptr) return;
  const WindowInput input = PumpWindow(*monitor.window);
  if (!input.lost.empty()) {
    // The rest of the run is a run without a window: the screenshot is
    // still written, the wait is the console's.
    monitor.window.reset();
    monitor.display = DisplayKind::none;
    const std::string& path = pc.settings.screenshot_path;
    HostNotice(pc, "retroview: the window is gone (" + input.lost + ")" +
                       (path.empty() ? "" : "; the picture is saved to " + path + " (RETROVIEW_SCREENSHOT)"));
    return;
  }
  const MonitorCommands commands = MonitorCommandsOf(input);
  monitor.pending_answers += commands.answers;
  if (commands.scaling_presses % 2 != 0) {
    monitor.scaling = monitor.scaling == WindowScaling::sharp ? WindowScaling::integer : WindowScaling::sharp;
    SetWindowScaling(*monitor.window, monitor.scaling);
  }
  if (commands.fullscreen_presses % 2 != 0) {
    monitor.fullscreen = !monitor.fullscreen;
    SetWindowFullscreen(*monitor.window, monitor.fullscreen);
  }
  // The tint is the lit colour of the two-colour modes; the others have none.
  if (commands.tint_presses > 0 && pc.video.num_colors == 2) {
    for (int i = 0; i < commands.tint_presses; ++i) monitor.tint = NextTint(monitor.tint);
    monitor.presented_writes = pc.video.writes - 1;  // shown again at once in the new tint
    now_if_stale = true;
  }
  if (commands.close_requested) {
    // Closing the window answers the wait as Enter does.
    monitor.window.reset();
    ++monitor.pending_answers;
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  const bool due = now >= NextFrameDue(monitor);
  if (FrameStale(pc) && (now_if_stale || due)) {
    PresentWindow(*monitor.window, pc.video, monitor.tint);
    monitor.presented_writes = pc.video.writes;
    // Counted from the frame's end: where showing a frame takes longer than
    // the interval (a software renderer on a busy machine), timing from its
    // start would show one after every row and leave the drawing no time.
    monitor.last_frame = std::chrono::steady_clock::now();
  } else if (due) {
    monitor.last_frame = now;  // looked at: the next look is a frame interval away
  }
}

// How long a wait may sleep before the window wants looking after: until
// the next frame is due while one is stale, else a frame interval for its
// events; -1 (for ever) without a window.
int WindowWaitMs(const Pc& pc) {
  if (pc.monitor.window == nullptr) return -1;
  if (!FrameStale(pc)) return static_cast<int>(kFrameInterval.count());
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(NextFrameDue(pc.monitor) - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, kFrameInterval.count()));
}

}  // namespace

std::string WindowTitleOfScreen(const ScreenFacts& screen) {
  return ScreenOfTitle(screen) + ", " + std::to_string(screen.num_colors) + " colours";
}

Pc MakePc(const MachineSettings& settings, const PcPorts& ports) {
  Pc pc;
  pc.settings = settings;
  pc.console = MakeConsole(ports.in_fd, ports.out_fd);
  pc.err_fd = ports.err_fd;
  pc.interrupts = ports.interrupts;
  pc.monitor.display = settings.display;
  pc.monitor.tint = settings.tint;
  pc.monitor.scaling = settings.scaling;
  return pc;
}

void NameShownPicture(Pc& pc, const std::string& name) { pc.monitor.picture_name = name; }

bool WindowAnswersWaits(const Pc& pc) { return pc.monitor.window != nullptr; }

// The line shows file names and values from outside: a control character in
// them must not reach the terminal as a command.
void HostNotice(Pc& pc, const std::string& line) { WriteHostLine(pc.err_fd, ShownText(line)); }

void EnterVideoMode(Pc& pc, VideoMode mode) {
  if (InGraphicsMode(pc.video)) {
    TakeScreenshot(pc);
    pc.monitor.window.reset();
  }
  SetAdapterMode(pc.video, mode);
  if (InGraphicsMode(pc.video)) OpenMonitor(pc);
}

void ServiceMachine(Pc& pc) {
  // Called once a row: cheap unless a frame is due.
  const auto now = std::chrono::steady_clock::now();
  if (now - pc.monitor.last_frame < kFrameInterval) return;
  if (pc.monitor.window != nullptr) {
    ServiceWindow(pc, false);
  } else {
    pc.monitor.last_frame = now;
  }
  EndIfSignalled(pc);
}

bool WaitForInput(Pc& pc, int fd, bool window_answers) {
  // Input that is already there is no wait: frames stay paced by
  // ServiceMachine, also while a picture comes from a pipe, where every row
  // is read through here.
  if (fd >= 0 && !(window_answers && pc.monitor.pending_answers > 0)) {
    EndIfSignalled(pc);  // a hang-up comes as a signal and as the input's end: the signal counts
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 0) > 0) return true;
  }
  for (;;) {
    // A wait the window can answer is the wait after the picture: it is
    // shown whole at once. Waiting for more of a picture (a pipe), the rows
    // that came are shown with the next frame due.
    ServiceWindow(pc, window_answers);
    if (window_answers && pc.monitor.pending_answers > 0) {
      --pc.monitor.pending_answers;
      return false;
    }
    EndIfSignalled(pc);
    pollfd fds[2] = {{fd, POLLIN, 0}, {pc.interrupts.signal_fd, POLLIN, 0}};
    const int ready = poll(fds, 2, WindowWaitMs(pc));
    if (ready < 0 && errno != EINTR) return true;  // let the read itself report the trouble
    // A signal that is there together with the input goes first: it was
    // sent before the input was read, and must not wait for a later wait
    // that may never come.
    EndIfSignalled(pc);
    if (fd >= 0 && fds[0].revents != 0) return true;
  }
}

void PrepareMonitor(Pc& pc) {
  Monitor& monitor = pc.monitor;
  if (!WindowWanted(pc) || monitor.prepared != nullptr || monitor.window != nullptr ||
      !monitor.why_not_prepared.empty())
    return;
  monitor.prepared = PrepareWindow(monitor.why_not_prepared);
}

void ShutDownPc(Pc& pc) {
  if (InGraphicsMode(pc.video)) TakeScreenshot(pc);
  pc.monitor.window.reset();
  pc.monitor.prepared.reset();
  RestoreTerminal(pc.console);
  ConsoleFlush(pc.console);
}

}  // namespace retroview
