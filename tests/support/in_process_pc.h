#pragma once
// A whole emulated PC inside the test process: the console's input is a
// given dialogue, its output and the host notices are captured.
#include <string>

#include "pc/machine.h"

namespace retroview::testing {

struct InProcessPc {
  explicit InProcessPc(const std::string& dialogue, MachineSettings settings = NoWindow());
  ~InProcessPc();
  InProcessPc(const InProcessPc&) = delete;
  InProcessPc& operator=(const InProcessPc&) = delete;

  std::string Output();  // everything the console wrote so far
  std::string Notices();

  static MachineSettings NoWindow() {
    MachineSettings settings;
    settings.display = DisplayKind::none;
    return settings;
  }

  int in_fd = -1;
  int out_fd = -1;
  int err_fd = -1;
  Pc pc;
};

}  // namespace retroview::testing
