#pragma once
// The host the viewer's machine runs on as a process: the console is its
// standard input and output (a terminal's modes set for key reads and given
// back for Ctrl+Z), the monitor its window, notices go to standard error,
// and its signals end, stop and continue the run.
#include <poll.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>

#include "io/interrupts.h"
#include "io/result.h"
#include "pc/hardware/host_port.h"
#include "pc/hardware/video_adapter.h"
#include "pc/host/monitor.h"
#include "pc/host/settings.h"

namespace retroview {

// How the screenshot is written (capture/screenshot.h's WriteScreenshot,
// given by whoever makes the host): the screen, the file, the descriptor
// that gives up a slow write, the enlargement; why not where it cannot be.
using ScreenshotWriter =
    std::function<Result<Done>(const VideoAdapter& screen, const std::string& path, int interrupt_fd, int enlargement)>;

struct OsHostPorts {
  int in_fd = 0;
  int out_fd = 1;
  int err_fd = 2;
  Interrupts interrupts;
  // How a wait looks at its descriptors. A test puts a signal between the
  // looks here, where only a hook can time one exactly.
  int (*poll)(pollfd* fds, nfds_t count, int timeout_ms) = ::poll;
  // None: no screenshot is written, whatever the settings say.
  ScreenshotWriter write_screenshot = {};
};

class OsHost final : public HostPort {
 public:
  // The monitor looks at `video`, which must outlive the host.
  OsHost(const MachineSettings& settings, const OsHostPorts& ports, const VideoAdapter& video);
  ~OsHost() override;
  OsHost(const OsHost&) = delete;
  OsHost& operator=(const OsHost&) = delete;

  bool ConsoleInIsTerminal() const override { return in_is_terminal_; }
  bool ConsoleOutIsTerminal() const override { return out_is_terminal_; }
  void WriteConsole(std::string_view bytes) override;
  ptrdiff_t ReadConsole(uint8_t* data, size_t size) override;
  void SetKeyMode(bool on) override;
  void KeyReadBegins() override { PrepareMonitor(); }
  Woken Await(const Awaited& awaited) override;
  bool WindowCanAnswer() const override { return monitor_.window != nullptr; }
  void ServiceFrame() override;
  void LeavingGraphics() override;
  void EnteredGraphics() override;
  void Notice(std::string_view line) override;

  // The picture the run shows, for the window's title; the empty name is the
  // picture read from standard input.
  void NameShownPicture(std::string_view name) { monitor_.picture_name = name; }
  // Puts the host away at the end of the run: the screenshot if still in a
  // graphics mode, the window closed, the terminal given back.
  void ShutDown();

 private:
  void PrepareMonitor();
  void OpenMonitor();
  void SayNoWindow(const std::string& why_not);
  bool WindowWanted() const;
  void TakeScreenshot();
  void EndIfSignalled();
  void ServiceWindow(bool now_if_stale);
  bool FrameStale() const;
  int WindowWaitMs() const;
  void RestoreTerminal();

  const MachineSettings& settings_;
  const VideoAdapter& video_;
  OsHostPorts ports_;
  bool in_is_terminal_ = false;
  bool out_is_terminal_ = false;
  std::optional<termios> saved_terminal_;  // while a key read has the terminal in key mode
  Monitor monitor_;
};

}  // namespace retroview
