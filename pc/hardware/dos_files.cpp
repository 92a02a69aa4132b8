#include "pc/hardware/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pc/machine.h"

namespace retroview {

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) close(fd);
    fd = std::exchange(other.fd, -1);
    is_console = std::exchange(other.is_console, false);
    may_block = std::exchange(other.may_block, false);
  }
  return *this;
}

DosFile::~DosFile() {
  if (fd >= 0) close(fd);
}

DosError DosErrorFromOpenErrno(int host_errno) {
  switch (host_errno) {
    case ENOENT: case ENXIO: case ENODEV: return DosError::file_not_found;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return DosError::path_not_found;
    case EMFILE: case ENFILE: return DosError::too_many_open_files;
    default: return DosError::access_denied;  // EACCES, EPERM, EISDIR and the rest
  }
}

DosError DosErrorFromReadErrno(int host_errno) {
  switch (host_errno) {
    case EACCES: case EPERM: case EISDIR: return DosError::access_denied;
    default: return DosError::disk_read_error;
  }
}

DosError DosOpenForReading(Pc&, std::string_view name, DosFile& file) {
  file = {};
  if (name.empty()) {
    file.is_console = true;
    return DosError::none;
  }
  // A name with a NUL in it cannot name a host file; cutting it there would
  // open a different one.
  if (name.find('\0') != std::string_view::npos) return DosError::file_not_found;
  const std::string path(name);
  // Opened without waiting, then made blocking again: the open of a FIFO
  // would otherwise wait for a writer with the termination signals held
  // back, where Ctrl+C cannot end the run. The reads of anything but a
  // regular file wait for their bytes instead, and take signals there.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return DosErrorFromOpenErrno(errno);
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return DosError::access_denied;
  }
  file.fd = fd;
  file.may_block = !S_ISREG(info.st_mode);
  return DosError::none;
}

DosError DosReadExact(Pc& pc, DosFile& file, uint8_t* data, size_t size) {
  ServiceMachine(pc);
  if (file.is_console) {
    return ConsoleReadBytes(pc, data, size) == size ? DosError::none : DosError::disk_read_error;
  }
  if (file.fd < 0) return DosError::disk_read_error;
  size_t got = 0;
  while (got < size) {
    if (file.may_block) WaitForInput(pc, file.fd, false);
    const ssize_t n = read(file.fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return DosErrorFromReadErrno(errno);
    if (n == 0) return DosError::disk_read_error;  // the file ended early
    got += static_cast<size_t>(n);
  }
  return DosError::none;
}

DosError DosClose(Pc&, DosFile& file) {
  if (file.is_console || file.fd < 0) {
    file = {};
    return DosError::none;
  }
  const int fd = std::exchange(file.fd, -1);
  file = {};
  return close(fd) == 0 ? DosError::none : DosError::disk_read_error;
}

}  // namespace retroview
