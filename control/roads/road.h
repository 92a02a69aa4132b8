#pragma once
// A road takes the picture of viewer.image (the DOS file it names, or its
// bytes in memory) to the screen of the chosen mode. Every road has the same
// three steps, so that whoever runs it (the dialogue, the command line) has
// its place between them for what it says:
//
//   open    up to the first pass: the palette roads allocate the colour cube,
//           open the file (a file that cannot be opened stops the program as
//           open_failed) and read its header; the direct road only opens the
//           file
//   count   the palette roads' counting pass, in text mode, up to the palette
//           table; nullptr on the direct road, which draws as it reads
//   draw    from the display set-up to the last pixel; returns in graphics
//           with the file closed (the direct road leaves it open)
//
// RunRoad runs them and says how the program ended; a road itself says
// nothing. A termination signal is no end of the program: it is thrown on as
// the RunEnd that carries it.
#include "control/setup/viewer.h"
#include "pc/hardware/program_end.h"

namespace retroview {

struct RoadSteps {
  void (*open)(Viewer& viewer);
  void (*count)(Viewer& viewer);
  void (*draw)(Viewer& viewer);
};

const RoadSteps& RoadOf(Road road);

// What the front end says around the counting pass, on the roads that have
// one; nullptr says nothing.
struct RoadNarration {
  void (*before_count)(Viewer& viewer) = nullptr;
  void (*after_count)(Viewer& viewer) = nullptr;
};

// The road of viewer.choice, from the open to the last pixel.
ProgramEnd RunRoad(Viewer& viewer, const RoadNarration& narration = {});

}  // namespace retroview
