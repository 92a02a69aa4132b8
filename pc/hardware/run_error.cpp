/*
 * Throws a run-time error as a ProgramStop value; wording the report line is a separate step.
 */
#include "pc/hardware/run_error.h"

#include <cstdio>

#include "pc/hardware/program_end.h"

namespace retroview {

void RaiseRunError(DosError error, ErrorSite site) { StopProgram({ProgramEnd::Kind::run_error, error, site, {}}); }

std::string RunErrorLine(DosError error, ErrorSite site) {
  const auto number = static_cast<unsigned>(error);
  const auto code = static_cast<uint32_t>(site);
  char line[64];
  // The site's high half is the segment: 0x00020010 prints as 0002:0010, and error 2 as 002.
  std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.", number, code >> 16, code & 0xFFFFu);
  return line;
}

}  // namespace retroview
