#include "control/display_setup.h"

#include "control/bios_set_mode.h"
#include "render/direct/channel_stripes.h"

namespace retroview {
namespace {

constexpr uint8_t kBiosMode256Colours = 0x13;
constexpr uint8_t kBiosModeText = 0x03;

bool IsOwnCode(int16_t code) { return code == Vga256Code || code == VgaPopularCode || code == EgaPopularCode; }

// The popularity roads use the library with their adapter's driver, then
// keep their own code whatever the library wrote into the driver variable.
void InitGraphFor(Viewer& viewer, int16_t library_driver) {
  const int16_t own_code = viewer.DriverCode;
  viewer.DriverCode = library_driver;
  InitGraph(viewer.graph, viewer.pc, viewer.DriverCode, viewer.ModeCode, "");
  viewer.DriverCode = own_code;
}

}  // namespace

void OpenDisplay(Viewer& viewer) {
  // Five tests in this order, each on the value DriverCode has by then.
  if (viewer.DriverCode >= 0 && !IsOwnCode(viewer.DriverCode))
    InitGraph(viewer.graph, viewer.pc, viewer.DriverCode, viewer.ModeCode, "");
  if (viewer.DriverCode == kEgaDriver || viewer.DriverCode == kVgaDriver) SetStripePalette(viewer.graph, viewer.pc);
  if (viewer.DriverCode == EgaPopularCode) InitGraphFor(viewer, kEgaDriver);
  if (viewer.DriverCode == VgaPopularCode) InitGraphFor(viewer, kVgaDriver);
  if (viewer.DriverCode == Vga256Code) BiosSetMode(viewer.pc, kBiosMode256Colours);
}

void CloseDisplay(Viewer& viewer) {
  if (viewer.DriverCode == Vga256Code)
    BiosSetMode(viewer.pc, kBiosModeText);
  else
    RestoreCrtMode(viewer.graph, viewer.pc);
}

}  // namespace retroview
