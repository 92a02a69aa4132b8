#pragma once
// The emulated PC as the system sees it: console, files, video adapter with
// its monitor, and the run's end. One record, passed explicitly.
#include <string>

#include "format/screens.h"
#include "io/interrupts.h"
#include "pc/hardware/console.h"
#include "pc/hardware/dos_files.h"
#include "pc/hardware/video_adapter.h"
#include "pc/host/monitor.h"
#include "pc/host/settings.h"

namespace retroview {

struct Pc {
  MachineSettings settings;
  Console console;
  VideoAdapter video;
  Monitor monitor;
  Interrupts interrupts;
  int err_fd = 2;
  bool said_picture_hint = false;  // the line about a picture that is no RGB file
};

struct PcPorts {
  int in_fd = 0;
  int out_fd = 1;
  int err_fd = 2;
  Interrupts interrupts;
};

Pc MakePc(const MachineSettings& settings, const PcPorts& ports);

// One line for the user on standard error (host notices, never the system's
// dialogue).
void HostNotice(Pc& pc, const std::string& line);

// "VGA 640x480, 16 colours": the screen as the window's title names it.
std::string WindowTitleOfScreen(const ScreenFacts& screen);

// The picture the run shows, for the window's title; the empty name is the
// picture read from standard input.
void NameShownPicture(Pc& pc, const std::string& name);

// Whether a wait for console input may also be answered by the monitor
// window (Enter in it, or closing it): only while one is open.
bool WindowAnswersWaits(const Pc& pc);

// Gets the monitor window ready while the machine waits for a key, so that
// it is up at once when a graphics mode is entered: the window's libraries
// loaded, the display server reached, a window made but not shown. Nothing
// shows and nothing is said until then; a run that never enters a graphics
// mode puts it away unseen.
void PrepareMonitor(Pc& pc);

// Switches the adapter to a mode. Leaving a graphics mode writes the
// screenshot first and closes the window; entering one opens the window.
void EnterVideoMode(Pc& pc, VideoMode mode);

// Called on every file read and wait: shows a frame when one is due, handles
// window events and ends the run if a termination signal has arrived.
void ServiceMachine(Pc& pc);

// Puts the machine away at the end of the run: screenshot if still in a
// graphics mode, window closed, terminal given back, output flushed.
void ShutDownPc(Pc& pc);

// Waits until `fd` is readable (fd < 0: wait for the window only). Returns
// false when the window answered first (Enter or close) and `window_answers`.
bool WaitForInput(Pc& pc, int fd, bool window_answers);

}  // namespace retroview
