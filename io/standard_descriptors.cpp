#include "io/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace retroview {

void OpenMissingStandardDescriptors(ClosedOutputs closed_outputs) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened for reading only, /dev/null refuses every write with EBADF.
    const int flags = fd == STDIN_FILENO || closed_outputs == ClosedOutputs::discarded ? O_RDWR : O_RDONLY;
    if (open("/dev/null", flags) != fd) return;
  }
}

}  // namespace retroview
