#include "tools/rgbconv/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "picture/picture.h"

namespace rgbconv {

using retroview::PictureError;

namespace {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

PendingOutput::~PendingOutput() {
  if (owns_stream && fd >= 0) close(fd);
  if (temporary_path.empty()) return;
  if (fd >= 0) close(fd);
  if (!committed) unlink(temporary_path.c_str());
}

void OpenOutput(const std::string& path, PendingOutput& output) {
  output.final_path = path;
  if (path == "-") {
    if (isatty(STDOUT_FILENO)) {
      throw PictureError("will not write a picture to a terminal; redirect standard output to a file");
    }
    output.fd = STDOUT_FILENO;
    return;
  }
  if (path.empty() || path.back() == '/') throw PictureError("is not a file name");
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) throw PictureError("is a directory");
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or a pipe (/dev/stdout, a FIFO) is written as it is: renaming
    // a file over it would replace the device or pipe itself.
    output.fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (output.fd < 0) throw PictureError(std::string("cannot open: ") + std::strerror(errno));
    output.owns_stream = true;
    return;
  }
  // Through a symbolic link the file it points to is replaced, not the link.
  if (char* resolved = exists ? realpath(path.c_str(), nullptr) : nullptr) {
    output.final_path = resolved;
    std::free(resolved);
  }
  // A hidden name beside the final one; the process id and a counter keep two
  // conversions at the same time from meeting, O_EXCL keeps them from sharing.
  // A new file gets 0666 less the umask, as any new file; a replaced one keeps
  // its permissions.
  const std::string stem = DirectoryOf(output.final_path) + "/." + BaseNameOf(output.final_path) + ".rgbconv-" +
                           std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = stem + std::to_string(attempt);
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      output.fd = fd;
      output.temporary_path = candidate;
      if (exists) fchmod(fd, existing.st_mode & 07777);
      return;
    }
    if (errno != EEXIST) throw PictureError(std::string("cannot create: ") + std::strerror(errno));
  }
  throw PictureError("cannot create: no free temporary name beside it");
}

void WriteOutput(PendingOutput& output, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = write(output.fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw PictureError(std::string("cannot write: ") + std::strerror(errno));
    }
    bytes += written;
    size -= size_t(written);
  }
}

void CommitOutput(PendingOutput& output) {
  if (output.owns_stream) {
    const int fd = output.fd;
    output.fd = -1;
    if (close(fd) != 0) throw PictureError(std::string("cannot write: ") + std::strerror(errno));
    return;
  }
  if (output.temporary_path.empty()) return;  // standard output
  const int fd = output.fd;
  output.fd = -1;
  if (close(fd) != 0) throw PictureError(std::string("cannot write: ") + std::strerror(errno));
  if (rename(output.temporary_path.c_str(), output.final_path.c_str()) != 0) {
    throw PictureError(std::string("cannot write: ") + std::strerror(errno));
  }
  output.committed = true;
}

}  // namespace rgbconv
