#include "pc/host/os_host.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "io/host_line.h"
#include "io/run_end.h"
#include "io/same_file.h"
#include "io/shown_text.h"
#include "pc/host/monitor_keys.h"
#include "pc/host/window_title.h"

namespace retroview {
namespace {

// The terminal's state for one key, made from the state it had before: no
// line editing, no echo. ISIG stays, so Ctrl+C still ends the run.
termios KeyMode(const termios& before) {
  termios raw = before;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

std::chrono::steady_clock::time_point NextFrameDue(const Monitor& monitor) {
  return monitor.last_frame + kFrameInterval;
}

// Whether the console's input, where the picture came from when no name was
// typed, is read from the file `shot` names.
bool ConsoleInputIsFile(const FileIdentity& shot, int in_fd) {
  const std::optional<FileIdentity> input = IdentityOfOpenFile(in_fd);
  return input && SameFile(shot, *input);
}

}  // namespace

OsHost::OsHost(const MachineSettings& settings, const OsHostPorts& ports, const VideoAdapter& video)
    : settings_(settings),
      video_(video),
      ports_(ports),
      in_is_terminal_(isatty(ports.in_fd) != 0),
      out_is_terminal_(isatty(ports.out_fd) != 0) {
  monitor_.display = settings.display;
  monitor_.tint = settings.tint;
  monitor_.scaling = settings.scaling;
  monitor_.crt = settings.crt == CrtKind::off ? CrtKind::on : settings.crt;
  monitor_.crt_shown = settings.crt != CrtKind::off;
}

OsHost::~OsHost() { RestoreTerminal(); }

void OsHost::WriteConsole(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(ports_.out_fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nobody is listening; the dialogue goes on regardless
    done += static_cast<size_t>(n);
  }
}

ptrdiff_t OsHost::ReadConsole(uint8_t* data, size_t size) {
  for (;;) {
    const ssize_t n = read(ports_.in_fd, data, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kNothingYet;
    return 0;  // an error that ends the input
  }
}

// TCSANOW keeps keys typed ahead.
void OsHost::SetKeyMode(bool on) {
  if (!on) {
    RestoreTerminal();
    return;
  }
  termios before{};
  if (tcgetattr(ports_.in_fd, &before) != 0) return;
  saved_terminal_ = before;
  const termios raw = KeyMode(before);
  tcsetattr(ports_.in_fd, TCSANOW, &raw);
}

void OsHost::RestoreTerminal() {
  if (!saved_terminal_) return;
  tcsetattr(ports_.in_fd, TCSANOW, &*saved_terminal_);
  saved_terminal_.reset();
}

// The line shows file names and values from outside: a control character in
// them must not reach the terminal as a command.
void OsHost::Notice(std::string_view line) { WriteHostLine(ports_.err_fd, ShownText(line)); }

void OsHost::TakeScreenshot() {
  if (settings_.screenshot_path.empty() || !ports_.write_screenshot) return;
  // The screenshot replaces its file whole: named as the picture shown, it
  // would leave nothing of the picture. It is not written then, as a write
  // that fails is not, and the run goes on as it would.
  const FileIdentity shot = IdentityOf(settings_.screenshot_path);
  const std::string& picture = monitor_.picture_name;
  if (!picture.empty() ? SameFile(shot, IdentityOf(picture)) : ConsoleInputIsFile(shot, ports_.in_fd)) {
    Notice(ProgramLine("the screenshot " + settings_.screenshot_path +
                       " is not written: it would be written over the picture " +
                       (picture.empty() ? "(standard input)" : picture) + " (they are the same file)"));
    return;
  }
  if (const Result<Done> written = ports_.write_screenshot(video_, settings_.screenshot_path,
                                                           ports_.interrupts.signal_fd, settings_.screenshot_scale);
      !written)
    Notice(ProgramLine("cannot write the screenshot " + settings_.screenshot_path + ": " + written.why()));
}

void OsHost::SayNoWindow(const std::string& why_not) {
  // Said once; the rest of the run behaves as without a display.
  monitor_.display = DisplayKind::none;
  if (monitor_.said_no_window) return;
  monitor_.said_no_window = true;
  const std::string& path = settings_.screenshot_path;
  Notice(ProgramLine("the picture cannot be shown (" + why_not + "); " +
                     (path.empty() ? "set RETROVIEW_SCREENSHOT=picture.png to save it"
                                   : "it is saved to " + path + " (RETROVIEW_SCREENSHOT)")));
}

bool OsHost::WindowWanted() const {
  return monitor_.display == DisplayKind::window && settings_.adapter != AdapterKind::none;
}

// Gets the monitor window ready while the machine waits for a key, so that
// it is up at once when a graphics mode is entered: the window's libraries
// loaded, the display server reached, a window made but not shown. Nothing
// shows and nothing is said until then; a run that never enters a graphics
// mode puts it away unseen.
void OsHost::PrepareMonitor() {
  if (!WindowWanted() || monitor_.prepared != nullptr || monitor_.window != nullptr ||
      !monitor_.why_not_prepared.empty())
    return;
  monitor_.prepared = PrepareWindow(monitor_.why_not_prepared);
}

// The window prepared beforehand is shown; its first frame comes with the
// next one due, so a picture drawn within a frame interval is shown whole
// in its first frame.
void OsHost::OpenMonitor() {
  Monitor& monitor = monitor_;
  if (!WindowWanted()) return;
  PrepareMonitor();
  std::string why_not = monitor.why_not_prepared;
  if (monitor.prepared != nullptr) {
    const std::string name = monitor.picture_name.empty() ? "(standard input)" : monitor.picture_name;
    const std::string title = WindowTitle({WindowTitleOfScreen(*FindScreenOfMode(video_.mode)), name});
    SetWindowScaling(*monitor.prepared, monitor.scaling);
    SetWindowCrt(*monitor.prepared, monitor.crt_shown ? monitor.crt : CrtKind::off);
    if (ShowWindow(*monitor.prepared, title, why_not)) monitor.window = std::move(monitor.prepared);
    monitor.fullscreen = false;  // every window opens in its frame
    monitor.prepared.reset();
  }
  if (monitor.window == nullptr) {
    SayNoWindow(why_not);
    return;
  }
  monitor.presented_writes = video_.writes - 1;  // nothing shown yet
  monitor.last_frame = std::chrono::steady_clock::now();
}

void OsHost::LeavingGraphics() {
  TakeScreenshot();
  monitor_.window.reset();
}

void OsHost::EnteredGraphics() { OpenMonitor(); }

// Ends the run if a termination signal has arrived. Ctrl+Z stops it here,
// with the terminal given back while it is stopped; a continue (also after a
// stop from outside) puts a waiting key read's terminal mode back.
void OsHost::EndIfSignalled() {
  ActOnPendingSignals(ports_.interrupts, {[this] {
                                            if (saved_terminal_) tcsetattr(ports_.in_fd, TCSANOW, &*saved_terminal_);
                                          },
                                          [this] {
                                            if (!saved_terminal_) return;
                                            const termios raw = KeyMode(*saved_terminal_);
                                            tcsetattr(ports_.in_fd, TCSANOW, &raw);
                                          }});
}

bool OsHost::FrameStale() const { return monitor_.presented_writes != video_.writes; }

// Shows a frame if the adapter changed since the last one and one is due
// (or `now_if_stale`), and takes the window's events.
void OsHost::ServiceWindow(bool now_if_stale) {
  Monitor& monitor = monitor_;
  if (monitor.window == nullptr) return;
  const WindowInput input = PumpWindow(*monitor.window);
  if (!input.lost.empty()) {
    // The rest of the run is a run without a window: the screenshot is
    // still written, the wait is the console's.
    monitor.window.reset();
    monitor.display = DisplayKind::none;
    const std::string& path = settings_.screenshot_path;
    Notice(ProgramLine("the window is gone (" + input.lost + ")" +
                       (path.empty() ? "" : "; the picture is saved to " + path + " (RETROVIEW_SCREENSHOT)")));
    return;
  }
  const MonitorCommands commands = MonitorCommandsOf(input);
  monitor.pending_answers += commands.answers;
  if (commands.scaling_presses % 2 != 0) {
    monitor.scaling = monitor.scaling == WindowScaling::sharp ? WindowScaling::integer : WindowScaling::sharp;
    SetWindowScaling(*monitor.window, monitor.scaling);
  }
  if (commands.crt_presses % 2 != 0) {
    monitor.crt_shown = !monitor.crt_shown;
    SetWindowCrt(*monitor.window, monitor.crt_shown ? monitor.crt : CrtKind::off);
  }
  // Refused, fullscreen is off: the next press asks for it again.
  if (commands.fullscreen_refused) monitor.fullscreen = false;
  if (commands.fullscreen_presses % 2 != 0) {
    monitor.fullscreen = !monitor.fullscreen;
    SetWindowFullscreen(*monitor.window, monitor.fullscreen);
  }
  // The tint is the lit colour of the two-colour modes; the others have none.
  if (commands.tint_presses > 0 && video_.num_colors == 2) {
    for (int i = 0; i < commands.tint_presses; ++i) monitor.tint = NextTint(monitor.tint);
    monitor.presented_writes = video_.writes - 1;  // shown again at once in the new tint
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
  if (FrameStale() && (now_if_stale || due)) {
    PresentWindow(*monitor.window, video_, monitor.tint);
    monitor.presented_writes = video_.writes;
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
int OsHost::WindowWaitMs() const {
  if (monitor_.window == nullptr) return -1;
  if (!FrameStale()) return static_cast<int>(kFrameInterval.count());
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(NextFrameDue(monitor_) - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, kFrameInterval.count()));
}

void OsHost::ServiceFrame() {
  // Called once a row: cheap unless a frame is due.
  const auto now = std::chrono::steady_clock::now();
  if (now - monitor_.last_frame < kFrameInterval) return;
  if (monitor_.window != nullptr) {
    ServiceWindow(false);
  } else {
    monitor_.last_frame = now;
  }
  EndIfSignalled();
}

HostPort::Woken OsHost::Await(const Awaited& awaited) {
  const int fd = awaited.console_input ? ports_.in_fd : awaited.file_fd;
  const bool window_answers = awaited.window_answer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(awaited.deadline_ms);
  // Input that is already there is no wait: frames stay paced by
  // ServiceFrame, also while a picture comes from a pipe, where every row is
  // read through here. The signals are looked at after the input: one that
  // came before the look goes before the input (a hang-up comes as a signal
  // and as the input's end: the signal counts), and none can slip in between
  // a look at the signals and the look at the input.
  if (fd >= 0 && !(window_answers && monitor_.pending_answers > 0)) {
    pollfd ready{fd, POLLIN, 0};
    const bool there = ports_.poll(&ready, 1, 0) > 0;
    EndIfSignalled();
    if (there) return Woken::input;
  }
  for (;;) {
    // A wait the window can answer is the wait after the picture: it is
    // shown whole at once. Waiting for more of a picture (a pipe), the rows
    // that came are shown with the next frame due.
    ServiceWindow(window_answers);
    if (window_answers && monitor_.pending_answers > 0) {
      --monitor_.pending_answers;
      return Woken::window_answered;
    }
    if (window_answers && fd < 0 && awaited.deadline_ms < 0 && monitor_.window == nullptr) return Woken::window_gone;
    EndIfSignalled();
    int wait_ms = WindowWaitMs();
    if (awaited.deadline_ms >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      const int left_ms = static_cast<int>(std::max<int64_t>(left.count(), 0));
      wait_ms = wait_ms < 0 ? left_ms : std::min(wait_ms, left_ms);
    }
    pollfd fds[2] = {{fd, POLLIN, 0}, {ports_.interrupts.signal_fd, POLLIN, 0}};
    const int ready = ports_.poll(fds, 2, wait_ms);
    if (ready < 0 && errno != EINTR) return Woken::input;  // let the read itself report the trouble
    // A signal that is there together with the input goes first: it was
    // sent before the input was read, and must not wait for a later wait
    // that may never come.
    EndIfSignalled();
    if (fd >= 0 && fds[0].revents != 0) return Woken::input;
    if (awaited.deadline_ms >= 0 && std::chrono::steady_clock::now() >= deadline) return Woken::deadline;
  }
}

void OsHost::ShutDown() {
  if (InGraphicsMode(video_)) TakeScreenshot();
  monitor_.window.reset();
  monitor_.prepared.reset();
  RestoreTerminal();
}

}  // namespace retroview
