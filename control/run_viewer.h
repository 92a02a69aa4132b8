#pragma once
#include "display/graph.h"
#include "io/run_end.h"
#include "pc/machine.h"

namespace retroview {

// The driver images registered at start-up, in this order.
struct DriverImages {
  const BgiDriverImage& cga;
  const BgiDriverImage& ega_vga;
  const BgiDriverImage& herc;
};

// The whole run, from driver registration to the exit code. Returns how it
// ended; the caller puts the machine away.
RunEnd RunViewer(Pc& pc, const DriverImages& drivers);

}  // namespace retroview
