/*
 * Switches the emulated PC's video modes and shuts it down, keeping adapter and host in step. Mode
 * requests that pass their checks go through EnterVideoMode, which tells the host before and after
 * the switch. os_host is set only for a host made here, so calls through it are skipped for a
 * caller's own.
 */
#include "pc/machine.h"

#include "pc/hardware/video_bios.h"

namespace retroview {

Pc::Pc(const MachineSettings& machine_settings, const OsHostPorts& ports) : settings(machine_settings) {
  video.character_generator = settings.character_generator;
  auto own = std::make_unique<OsHost>(settings, ports, video);
  // Taken before the move, which leaves own null.
  os_host = own.get();
  host = std::move(own);
  console = MakeConsole(*host);
}

Pc::Pc(const MachineSettings& machine_settings, std::unique_ptr<HostPort> own_host)
    : settings(machine_settings), host(std::move(own_host)), console(MakeConsole(*host)) {
  video.character_generator = settings.character_generator;
}

void HostNotice(Pc& pc, const std::string& line) { pc.host->Notice(line); }

void NameShownPicture(Pc& pc, const std::string& name) {
  if (pc.os_host != nullptr) pc.os_host->NameShownPicture(name);
}

void EnterVideoMode(Pc& pc, VideoMode mode) {
  // This test sees the old mode, the one after the switch the new. Going from one graphics mode to
  // another therefore makes both calls.
  if (InGraphicsMode(pc.video)) pc.host->LeavingGraphics();
  SetAdapterMode(pc.video, mode);
  if (InGraphicsMode(pc.video)) pc.host->EnteredGraphics();
}

void VideoBiosSetMode(Pc& pc, uint8_t mode) {
  if (const auto video_mode = VideoBiosModeOf(mode, pc.settings.adapter != AdapterKind::none))
    EnterVideoMode(pc, *video_mode);
}

void VideoBiosSetTextMode(Pc& pc, VideoMode mode) {
  if (pc.settings.adapter != AdapterKind::none && FindTextGeometry(mode) != nullptr) EnterVideoMode(pc, mode);
}

uint16_t VesaSetMode(Pc& pc, uint16_t mode) {
  const auto video_mode = VesaModeOf(mode, pc.settings.adapter != AdapterKind::none);
  if (!video_mode) return 0x014F;
  EnterVideoMode(pc, *video_mode);
  return 0x004F;
}

void ShutDownPc(Pc& pc) {
  if (pc.os_host != nullptr) pc.os_host->ShutDown();
  ConsoleFlush(pc.console);
}

}  // namespace retroview
