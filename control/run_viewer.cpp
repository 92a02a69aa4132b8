#include "control/run_viewer.h"

#include <memory>

#include "control/menu.h"
#include "control/picture_hint.h"
#include "control/roads/road.h"
#include "control/setup/display_setup.h"
#include "control/setup/viewer.h"

namespace retroview {
namespace {

// The name of the driver the library refused, or nullptr when it took all three.
const char* RefusedDriver(Viewer& viewer, const DriverImages& drivers) {
  if (RegisterBGIdriver(viewer.graph, drivers.cga) < 0) return "CGA";
  if (RegisterBGIdriver(viewer.graph, drivers.ega_vga) < 0) return "EGA/VGA";
  if (RegisterBGIdriver(viewer.graph, drivers.herc) < 0) return "Herc";
  return nullptr;
}

// The analysis is announced after the header has been read, so a file too
// short for one shows only its run-time error.
void AnnounceAnalysis(Viewer& viewer) {
  ConsoleWriteLine(viewer.pc.console);
  ConsoleWriteLine(viewer.pc.console, "Analysiere das Bild ...");
}
void EndAnalysis(Viewer& viewer) { ConsoleWriteLine(viewer.pc.console); }

// A program that ended short says why as its last line, and ends with the
// status that goes with it.
RunEnd SayEndedShort(Viewer& viewer, const ProgramEnd& end) {
  Console& console = viewer.pc.console;
  switch (end.kind) {
    case ProgramEnd::Kind::open_failed:
      ConsoleWriteLine(console,
                       "Das File " + viewer.image.ImageFile + " existiert nicht oder kann nicht geladen werden !");
      return RunEnd{0, 0};
    case ProgramEnd::Kind::run_error:
      ConsoleWriteLine(console, RunErrorLine(end.error, end.site));
      return RunEnd{static_cast<int>(end.error), 0};
    case ProgramEnd::Kind::graphics_stop:
    case ProgramEnd::Kind::done:
      break;
  }
  ConsoleWriteLine(console, end.message);
  return RunEnd{1, 0};
}

}  // namespace

RunEnd RunViewer(Pc& pc, const DriverImages& drivers) {
  const auto viewer = std::make_unique<Viewer>(pc);
  try {
    if (const char* refused = RefusedDriver(*viewer, drivers)) {
      ConsoleWriteLine(pc.console, std::string(refused) + ": " + GraphErrorMsg(GraphResult(viewer->graph)));
      return RunEnd{1, 0};
    }
    AskFileName(*viewer);
    HintAtOtherPicture(pc, viewer->image.ImageFile);
    NameShownPicture(pc, viewer->image.ImageFile);
    viewer->choice = ChooseDisplayMode(*viewer);
    const ProgramEnd end = RunRoad(*viewer, {AnnounceAnalysis, EndAnalysis});
    if (!end.Done()) return SayEndedShort(*viewer, end);
    ConsoleReadLine(pc.console);  // the picture stays until Enter
    CloseDisplay(*viewer);
    return RunEnd{0, 0};
  } catch (const RunEnd& signal_end) {
    return signal_end;
  }
}

}  // namespace retroview
