#pragma once
// The emulated PC as the system sees it: console, files, video adapter, and
// the host it runs on (pc/hardware/host_port.h). One record, passed
// explicitly; it stays where it is made, since its host looks at its adapter.
#include <memory>
#include <string>

#include "format/screens.h"
#include "io/interrupts.h"
#include "pc/hardware/console.h"
#include "pc/hardware/dos_files.h"
#include "pc/hardware/host_port.h"
#include "pc/hardware/video_adapter.h"
#include "pc/host/monitor.h"
#include "pc/host/os_host.h"
#include "pc/host/settings.h"

namespace retroview {

struct PcPorts {
  int in_fd = 0;
  int out_fd = 1;
  int err_fd = 2;
  Interrupts interrupts;
  ScreenshotWriter write_screenshot = {};  // pc/host/os_host.h
};

struct Pc {
  // The process's own host: its terminal, window and signals.
  Pc(const MachineSettings& machine_settings, const OsHostPorts& ports);
  // A host of the caller's (MemoryHost, for one).
  Pc(const MachineSettings& machine_settings, std::unique_ptr<HostPort> own_host);
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  MachineSettings settings;
  VideoAdapter video;
  std::unique_ptr<HostPort> host;
  OsHost* os_host = nullptr;  // the host, where it is the process's own
  Console console;
};

inline Pc MakePc(const MachineSettings& settings, const PcPorts& ports) {
  OsHostPorts host_ports{ports.in_fd, ports.out_fd, ports.err_fd, ports.interrupts};
  host_ports.write_screenshot = ports.write_screenshot;
  return Pc(settings, host_ports);
}

// One line for the user on standard error (host notices, never the system's
// dialogue).
void HostNotice(Pc& pc, const std::string& line);

// The picture the run shows, for the window's title; the empty name is the
// picture read from standard input.
void NameShownPicture(Pc& pc, const std::string& name);

// Switches the adapter to a mode. Leaving a graphics mode writes the
// screenshot first and closes the window; entering one opens the window.
void EnterVideoMode(Pc& pc, VideoMode mode);

// The video BIOS's mode set (interrupt 10h, AH = 00h): a mode it does not
// know, or a machine without a graphics adapter, leaves everything as it is.
void VideoBiosSetMode(Pc& pc, uint8_t mode);
// The text modes a picture is shown in; a machine without a graphics
// adapter stays as it is.
void VideoBiosSetTextMode(Pc& pc, VideoMode mode);
// AX = 4F02h: the VESA mode BX; returns AX, 004Fh when it is set, 014Fh when
// it is not.
uint16_t VesaSetMode(Pc& pc, uint16_t mode);

// Puts the machine away at the end of the run: screenshot if still in a
// graphics mode, window closed, terminal given back, output flushed.
void ShutDownPc(Pc& pc);

}  // namespace retroview
