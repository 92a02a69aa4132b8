#include "pc/hardware/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace retroview {

namespace {
constexpr size_t kPageBytes = 4096;
}  // namespace

void FreeDeleter::operator()(uint8_t* bytes) const { std::free(bytes); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) close(fd);
    fd = std::exchange(other.fd, -1);
    is_console = std::exchange(other.is_console, false);
    may_block = std::exchange(other.may_block, false);
    ahead = std::move(other.ahead);
    ahead_pos = std::exchange(other.ahead_pos, 0);
    ahead_end = std::exchange(other.ahead_end, 0);
    memory = std::move(other.memory);
    memory_pos = std::exchange(other.memory_pos, 0);
  }
  return *this;
}

DosFile::~DosFile() {
  if (fd >= 0) close(fd);
}

DosError DosErrorFromOpenErrno(int host_errno) {
  switch (host_errno) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return DosError::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::path_not_found;
    case EMFILE:
    case ENFILE:
      return DosError::too_many_open_files;
    default:
      return DosError::access_denied;  // EACCES, EPERM, EISDIR and the rest
  }
}

DosError DosErrorFromReadErrno(int host_errno) {
  switch (host_errno) {
    case EACCES:
    case EPERM:
    case EISDIR:
      return DosError::access_denied;
    default:
      return DosError::disk_read_error;
  }
}

namespace {

// Copies what the read-ahead buffer holds towards `data`; refills it with one
// read when it is empty. A shorter file or a read error shows up at the read
// that needs the bytes it lacks, as it would without the buffer.
DosError ReadAhead(DosFile& file, uint8_t* data, size_t size) {
  size_t got = 0;
  while (got < size) {
    if (file.ahead_pos == file.ahead_end) {
      const ssize_t n = read(file.fd, file.ahead.get(), kReadAheadBytes);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return DosErrorFromReadErrno(errno);
      if (n == 0) return DosError::disk_read_error;  // the file ended early
      file.ahead_pos = 0;
      file.ahead_end = static_cast<size_t>(n);
    }
    const size_t take = std::min(size - got, file.ahead_end - file.ahead_pos);
    std::memcpy(data + got, file.ahead.get() + file.ahead_pos, take);
    file.ahead_pos += take;
    got += take;
  }
  return DosError::none;
}

DosError ReadFromMemory(DosFile& file, uint8_t* data, size_t size) {
  const std::vector<uint8_t>& bytes = *file.memory;
  const size_t take = std::min(size, bytes.size() - file.memory_pos);
  std::memcpy(data, bytes.data() + file.memory_pos, take);
  file.memory_pos += take;
  return take == size ? DosError::none : DosError::disk_read_error;
}

}  // namespace

DosError DosOpenForReading(std::string_view name, DosFile& file) {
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
  // Without room for the buffer the file is read exactly as asked, as slower
  // but the same.
  // A page of slack after the buffer, and no byte left unset: a pixel read
  // as one 32-bit word may look at the byte after the last one read.
  if (!file.may_block) {
    file.ahead.reset(static_cast<uint8_t*>(std::aligned_alloc(kPageBytes, kReadAheadBytes + kPageBytes)));
    if (file.ahead != nullptr) std::memset(file.ahead.get(), 0, kReadAheadBytes + kPageBytes);
  }
  return DosError::none;
}

void OpenMemoryFile(MemoryFile bytes, DosFile& file) {
  file = {};
  file.memory = std::move(bytes);
}

DosError DosReadExact(Console& console, DosFile& file, uint8_t* data, size_t size) {
  console.host->ServiceFrame();
  if (file.is_console) {
    return ConsoleReadBytes(console, data, size) == size ? DosError::none : DosError::disk_read_error;
  }
  if (file.memory != nullptr) return ReadFromMemory(file, data, size);
  if (file.fd < 0) return DosError::disk_read_error;
  if (file.ahead != nullptr) return ReadAhead(file, data, size);
  size_t got = 0;
  while (got < size) {
    if (file.may_block) console.host->Await({.file_fd = file.fd});
    const ssize_t n = read(file.fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return DosErrorFromReadErrno(errno);
    if (n == 0) return DosError::disk_read_error;  // the file ended early
    got += static_cast<size_t>(n);
  }
  return DosError::none;
}

DosError DosReadInPlace(Console& console, DosFile& file, size_t size, uint8_t* fallback, const uint8_t*& bytes) {
  // A row that lies whole in the read-ahead buffer is not copied again: the
  // buffer is read as it is. Everything else is read as DosReadExact reads.
  if (file.ahead != nullptr && file.ahead_end - file.ahead_pos >= size && !file.is_console && file.memory == nullptr) {
    console.host->ServiceFrame();
    bytes = file.ahead.get() + file.ahead_pos;
    file.ahead_pos += size;
    return DosError::none;
  }
  bytes = fallback;
  return DosReadExact(console, file, fallback, size);
}

DosError DosClose(DosFile& file) {
  if (file.is_console || file.memory != nullptr || file.fd < 0) {
    file = {};
    return DosError::none;
  }
  const int fd = std::exchange(file.fd, -1);
  file = {};
  return close(fd) == 0 ? DosError::none : DosError::disk_read_error;
}

}  // namespace retroview

namespace retroview {

// pread leaves the position the program's reads start from alone; only a
// regular file is looked at, since what a FIFO or device gives is given once.
DosFileStart DosPeekStart(std::string_view name, uint8_t* data, size_t size) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return {};
  // Looked at by name before it is opened: opening a FIFO, even for a
  // moment, would let its writer start, and closing it again would break
  // the pipe under it.
  const std::string path(name);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  ssize_t n = 0;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) n = pread(fd, data, size, 0);
  close(fd);
  if (n <= 0) return {};
  return {static_cast<size_t>(n), static_cast<uint64_t>(info.st_size)};
}

}  // namespace retroview
