/*
 * Backs the PC's console input, console output and notices with three in-memory files, so a test
 * supplies the dialogue up front and can reread the captured text at any time.
 */
#include "support/in_process_pc.h"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

#include "capture/screenshot.h"

namespace retroview::testing {
namespace {

int InputFromText(const std::string& text) {
  const int fd = memfd_create("console-in", MFD_CLOEXEC);
  // Writing leaves the offset at the end; without the rewind, the first read would meet end of
  // file.
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || lseek(fd, 0, SEEK_SET) != 0)
    throw std::runtime_error("cannot make the console input");
  return fd;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  off_t offset = 0;
  // pread keeps its own offset, so each call returns everything from the start and leaves the
  // descriptor's position alone.
  while ((n = pread(fd, buffer, sizeof buffer, offset)) > 0) {
    text.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  return text;
}

}  // namespace

// The descriptors are declared before pc, so they are open by the time its ports are built from
// them.
InProcessPc::InProcessPc(const std::string& dialogue, MachineSettings settings)
    : in_fd(InputFromText(dialogue)),
      out_fd(memfd_create("console-out", MFD_CLOEXEC)),
      err_fd(memfd_create("notices", MFD_CLOEXEC)),
      pc(settings, OsHostPorts{in_fd, out_fd, err_fd, {}, ::poll, WriteScreenshot}) {}

InProcessPc::~InProcessPc() {
  close(in_fd);
  close(out_fd);
  close(err_fd);
}

std::string InProcessPc::Output() {
  ConsoleFlush(pc.console);
  return ReadAll(out_fd);
}

std::string InProcessPc::Notices() { return ReadAll(err_fd); }

}  // namespace retroview::testing
