#include "control/setup/display_setup.h"

#include "control/setup/bios_video.h"
#include "render/direct/channel_stripes.h"

namespace retroview {
namespace {

void SetStripePalette(Viewer& viewer) {
  for (uint16_t entry = 1; entry <= 15; ++entry) SetPalette(viewer.graph, viewer.pc, entry, StripePalette[entry - 1]);
}

// The library driver a mode of the system's own codes draws with.
int16_t LibraryDriverOf(const ModeChoice& choice) {
  const ModeFacts* mode = ModeOfCodes(choice.DriverCode, choice.ModeCode);
  return mode != nullptr ? mode->library_driver : kNoLibraryDriver;
}

// The modes set through the BIOS: the mode set (the VESA extension's for
// its own numbers) and, for CGA's four colours, the palette and background
// in the colour select register.
void SetBiosMode(Viewer& viewer) {
  const ModeFacts* mode = ModeOfCodes(viewer.choice.DriverCode, viewer.choice.ModeCode);
  const uint16_t bios_mode = mode != nullptr ? mode->bios_mode : kBiosMode256Colors;
  if (bios_mode > 0xFF)
    BiosSetVesaMode(viewer.pc, bios_mode);
  else
    BiosSetMode(viewer.pc, static_cast<uint8_t>(bios_mode));
  if (mode != nullptr && mode->color_select >= 0)
    BiosPortWrite(viewer.pc, kCgaColorSelectPort,
                  static_cast<uint8_t>(mode->color_select | (viewer.background & 0x0F)));
}

}  // namespace

int16_t OpenDisplay(Viewer& viewer) {
  const ModeChoice& choice = viewer.choice;
  int16_t driver = choice.DriverCode;
  int16_t mode = choice.ModeCode;
  switch (choice.road) {
    case Road::direct:
      // Detection's "no adapter" (-2) is not handed to the library at all.
      if (driver >= 0) InitGraph(viewer.graph, viewer.pc, driver, mode, "");
      // After a failed InitGraph the driver variable holds the error, so no
      // stripe palette is set, and the road draws nothing but still reads
      // the whole file.
      if (driver == kEgaDriver || driver == kVgaDriver) SetStripePalette(viewer);
      return driver;
    case Road::palette16: {
      // The library draws with the adapter's own driver; the road keeps its
      // code whatever the library writes back. A failed InitGraph leaves the
      // library uninitialised, and the road's first pixel stops the run.
      int16_t library_driver = LibraryDriverOf(choice);
      InitGraph(viewer.graph, viewer.pc, library_driver, mode, "");
      return choice.DriverCode;
    }
    case Road::palette256:
    case Road::fixed:
      SetBiosMode(viewer);
      return choice.DriverCode;
    case Road::text:
      if (const ModeFacts* text_mode = ModeOfCodes(choice.DriverCode, choice.ModeCode)) {
        BiosSetTextMode(viewer.pc, text_mode->bios_mode);
        if (viewer.look.bright_background) BiosSetBlink(viewer.pc, false);
      }
      return choice.DriverCode;
  }
  return driver;
}

void CloseDisplay(Viewer& viewer) {
  if (viewer.choice.road == Road::palette256 || viewer.choice.road == Road::fixed || viewer.choice.road == Road::text)
    BiosSetMode(viewer.pc, kBiosModeText);
  else
    RestoreCrtMode(viewer.graph, viewer.pc);
}

}  // namespace retroview
