#pragma once
// A road takes the picture from the RGB file named in viewer.image.ImageFile
// to the screen of the chosen mode. Every road has the same three steps, so
// that whoever runs it (the dialogue, the command line) has its place between
// them for what it says:
//
//   open    up to the first pass: the palette roads allocate the colour cube,
//           open the file (a file that cannot be opened ends the run with its
//           message and exit code 0) and read its header; the direct road
//           only opens the file
//   count   the palette roads' counting pass, in text mode, up to the palette
//           table; nullptr on the direct road, which draws as it reads
//   draw    from the display set-up to the last pixel; returns in graphics
//           with the file closed (the direct road leaves it open)
#include "control/viewer.h"

namespace retroview {

struct RoadSteps {
  void (*open)(Viewer& viewer);
  void (*count)(Viewer& viewer);
  void (*draw)(Viewer& viewer);
};

const RoadSteps& RoadOf(Road road);

}  // namespace retroview
