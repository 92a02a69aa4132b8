/*
 * Runs the studio on a surface that holds the terminal for the length of one try block, and turns
 * what is thrown out of it into the run's end.
 */
#include "studio/terminal/terminal_studio.h"

#include <unistd.h>

#include <new>

#include "io/exit_status.h"
#include "io/host_line.h"
#include "studio/studio.h"

namespace retroview {

RunEnd RunTerminalStudio(std::vector<LoadedPicture>& pictures, const MachineSettings& settings,
                         const Interrupts& interrupts, std::span<const ModeFacts* const> modes, const PictureLook& look,
                         int background, const Treatment& treatment, bool any_failed, const TerminalChoice& terminal) {
  CountAnimationFrames(pictures);
  try {
    // Declared inside the try, so that its destructor has restored the terminal before either
    // handler runs.
    TerminalSurface surface(STDIN_FILENO, STDOUT_FILENO, terminal, interrupts);
    // Asked only now: the constructor reads the terminal's size and, for sixel, the largest image
    // it takes, which caps this area.
    const PixelArea area = surface.Area();
    return *RunStudioOn(surface, pictures, settings, interrupts, modes, look, background, treatment, any_failed,
                        area.width, area.height, nullptr);
  } catch (const RunEnd& end) {
    return end;
  } catch (const std::bad_alloc&) {
    // The terminal is given back as the surface goes, before this is said.
    WriteHostLine(STDERR_FILENO, "retroview: not enough memory to go on");
    return RunEnd{kExitFailed, 0};
  }
}

}  // namespace retroview
