#include "control/run_viewer.h"

#include <memory>

#include "control/display_setup.h"
#include "control/menu.h"
#include "control/roads/road.h"
#include "control/viewer.h"

namespace retroview {
namespace {

[[noreturn]] void ReportDriverError(Viewer& viewer, const char* name) {
  ConsoleWriteLine(viewer.pc.console, std::string(name) + ": " + GraphErrorMsg(GraphResult(viewer.graph)));
  EndProcess(1);
}

void RegisterDrivers(Viewer& viewer, const DriverImages& drivers) {
  if (RegisterBGIdriver(viewer.graph, drivers.cga) < 0) ReportDriverError(viewer, "CGA");
  if (RegisterBGIdriver(viewer.graph, drivers.ega_vga) < 0) ReportDriverError(viewer, "EGA/VGA");
  if (RegisterBGIdriver(viewer.graph, drivers.herc) < 0) ReportDriverError(viewer, "Herc");
}

// The road's steps with the dialogue's lines between them: the analysis is
// announced after the header has been read, so a file too short for one
// shows only its run-time error.
void ShowImage(Viewer& viewer) {
  const RoadSteps& road = RoadOf(viewer.choice.road);
  road.open(viewer);
  if (road.count != nullptr) {
    Console& console = viewer.pc.console;
    ConsoleWriteLine(console);
    ConsoleWriteLine(console, "Analysiere das Bild ...");
    road.count(viewer);
    ConsoleWriteLine(console);
  }
  road.draw(viewer);
}

}  // namespace

RunEnd RunViewer(Pc& pc, const DriverImages& drivers) {
  const auto viewer = std::make_unique<Viewer>(pc);
  try {
    RegisterDrivers(*viewer, drivers);
    AskFileName(*viewer);
    NameShownPicture(pc, viewer->image.ImageFile);
    viewer->choice = ChooseDisplayMode(*viewer);
    ShowImage(*viewer);
    ConsoleReadLine(pc);  // the picture stays until Enter
    CloseDisplay(*viewer);
    EndProcess(0);
  } catch (const RunEnd& end) {
    return end;
  }
}

}  // namespace retroview
