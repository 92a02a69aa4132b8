#include "pc/hardware/run_error.h"

#include <cstdio>

#include "pc/hardware/run_end.h"
#include "pc/machine.h"

namespace retroview {

void RaiseRunError(Pc& pc, DosError error, ErrorSite site) {
  const auto number = static_cast<unsigned>(error);
  const auto code = static_cast<uint32_t>(site);
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.", number, code >> 16, code & 0xFFFFu);
  ConsoleWriteLine(pc.console, line);
  ConsoleFlush(pc.console);
  EndProcess(static_cast<int>(number));
}

}  // namespace retroview
