/*
 * Loads a whole input, a named file or standard input, into one byte vector. ReadInput opens the
 * descriptor, turns away directories and oversized regular files by their status and reserves
 * room; ReadAll then reads chunk by chunk to the end, applying the same limit to inputs whose size
 * is not known beforehand. Failures leave as PictureError, an interrupted wait as
 * PictureInterrupted.
 */
#include "picture/read_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "pc/host/interrupts.h"
#include "picture/picture.h"

namespace retroview {
namespace {

// The largest sensible input: an RGB file of 32767x32767 pixels and its
// header, with room to spare for any compressed format of that size.
constexpr uint64_t kMaxInputBytes = uint64_t(4) << 30;

struct FileDescriptor {
  int fd = -1;
  bool owned = false;
  ~FileDescriptor() {
    if (owned && fd >= 0) close(fd);
  }
};

std::string ErrnoText(int error_number) { return std::strerror(error_number); }

void ReadAll(int fd, bool may_block, int signal_fd, std::vector<uint8_t>& bytes) {
  constexpr size_t kChunk = size_t(1) << 20;
  for (;;) {
    if (bytes.size() > kMaxInputBytes) {
      throw PictureError("input is larger than any picture of at most 32767x32767 pixels");
    }
    const size_t used = bytes.size();
    try {
      bytes.resize(used + kChunk);
    } catch (const std::bad_alloc&) {
      throw PictureError("not enough memory to read the input");
    }
    // A regular file skips this wait, so signal_fd matters only for inputs such as pipes and
    // terminals.
    if (may_block && !WaitUntilReady(fd, POLLIN, signal_fd)) {
      bytes.resize(used);
      throw PictureInterrupted{};
    }
    ssize_t got;
    do {
      got = read(fd, bytes.data() + used, kChunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      // Saved first, as the calls that follow may change errno.
      const int error_number = errno;
      bytes.resize(used);
      throw PictureError("cannot read: " + ErrnoText(error_number));
    }
    // A pipe may give less than a chunk, so the vector is cut to what came; only a count of zero
    // means the end.
    bytes.resize(used + size_t(got));
    if (got == 0) return;
  }
}

}  // namespace

std::vector<uint8_t> ReadInput(const std::string& path, int signal_fd) {
  FileDescriptor file;
  if (path == "-") {
    file.fd = STDIN_FILENO;
  } else {
    file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) throw PictureError("cannot open: " + ErrnoText(errno));
    file.owned = true;
  }
  struct stat info {};
  if (fstat(file.fd, &info) == 0) {
    if (S_ISDIR(info.st_mode)) throw PictureError("is a directory, not a picture");
    if (S_ISREG(info.st_mode) && uint64_t(info.st_size) > kMaxInputBytes) {
      throw PictureError("input is larger than any picture of at most 32767x32767 pixels");
    }
  }
  std::vector<uint8_t> bytes;
  if (S_ISREG(info.st_mode)) {
    try {
      // The extra chunk serves the last read, which finds the end: a 3 MiB file needs 4 MiB by
      // then, and would otherwise be moved to a larger block.
      bytes.reserve(size_t(info.st_size) + (size_t(1) << 20));
    } catch (const std::bad_alloc&) {
      throw PictureError("not enough memory to read the input");
    }
  }
  ReadAll(file.fd, !S_ISREG(info.st_mode), signal_fd, bytes);
  if (bytes.empty()) throw PictureError("is empty, not a picture");
  return bytes;
}

}  // namespace retroview
