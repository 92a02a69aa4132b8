#include "control/run_viewer.h"

#include <memory>

#include "control/display_setup.h"
#include "control/menu.h"
#include "control/roads/show_image_direct.h"
#include "control/viewer.h"
#include "control/roads/show_image_16.h"
#include "control/roads/show_image_256.h"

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

}  // namespace

RunEnd RunViewer(Pc& pc, const DriverImages& drivers) {
  const auto viewer = std::make_unique<Viewer>(pc);
  try {
    RegisterDrivers(*viewer, drivers);
    AskFileName(*viewer);
    ChooseDisplayMode(*viewer);
    if (viewer->DriverCode == Vga256Code)
      ShowImage256(*viewer);
    else if (viewer->DriverCode == EgaPopularCode || viewer->DriverCode == VgaPopularCode)
      ShowImage16(*viewer);
    else
      ShowImageDirect(*viewer);
    ConsoleReadLine(pc);  // the picture stays until Enter
    CloseDisplay(*viewer);
    EndProcess(0);
  } catch (const RunEnd& end) {
    return end;
  }
}

}  // namespace retroview
