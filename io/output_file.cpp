#include "io/output_file.h"

#include "io/interrupts.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string_view>

namespace retroview {
namespace {

// Links followed to the file they name, as the kernel does (it gives up
// after 40).
constexpr int kMaxLinks = 40;
constexpr int kTemporaryNameAttempts = 100;

bool Fail(OutputFile& file, std::string step, std::string cause, bool read_only = false) {
  file.failure = {std::move(step), std::move(cause), read_only};
  return false;
}

bool FailWithErrno(OutputFile& file, std::string step, int error_number) {
  return Fail(file, std::move(step), std::strerror(error_number));
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a chain of links ends at (it may not exist yet); "" with errno
// set when the chain is too long or cannot be read.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::array<char, PATH_MAX> target{};
    const ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
    if (length < 0) return "";
    const std::string next(target.data(), static_cast<size_t>(length));
    path = next.front() == '/' ? next : DirectoryOf(path) + "/" + next;
  }
  errno = ELOOP;
  return "";
}

// ".", then ten letters and digits drawn at random: short, so that a target
// name near the file system's limit still has room, and unguessable, so that
// no one can lay a link in its way beforehand (O_EXCL would refuse it anyway).
std::string RandomTemporaryName() {
  constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, 10> noise{};
  if (getrandom(noise.data(), noise.size(), 0) != static_cast<ssize_t>(noise.size())) {
    // No random source: still a fresh name each time, and O_EXCL keeps it safe.
    const auto mix = static_cast<unsigned long>(getpid()) * 2654435761u ^ static_cast<unsigned long>(time(nullptr));
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<unsigned char>(mix >> (i * 5));
  }
  std::string name = ".";
  for (const unsigned char byte : noise) name += kAlphabet[byte % kAlphabet.size()];
  return name;
}

bool OpenInPlace(const std::string& path, bool is_fifo, OutputFile& file) {
  file.fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file.fd < 0) {
    if (is_fifo && errno == ENXIO) return Fail(file, "cannot open", "the FIFO has no reader");
    return FailWithErrno(file, "cannot open", errno);
  }
  file.owns_fd = true;
  file.in_place = true;
  file.may_block = true;
  return true;
}

bool CreateTemporary(const std::string& folder, const OutputRules& rules, OutputFile& file) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::string candidate =
        folder + "/" + (rules.temporary_name ? rules.temporary_name() : RandomTemporaryName());
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file.fd = fd;
      file.owns_fd = true;
      file.temporary_path = candidate;
      return true;
    }
    if (errno != EEXIST) return FailWithErrno(file, "cannot create", errno);
  }
  return Fail(file, "cannot create", "no free temporary name beside it");
}

}  // namespace

std::string DescribeFailure(const OutputFailure& failure) {
  return failure.step.empty() ? failure.cause : failure.step + ": " + failure.cause;
}

OutputFile::~OutputFile() {
  if (owns_fd && fd >= 0) close(fd);
  if (!temporary_path.empty() && !committed) unlink(temporary_path.c_str());
}

bool OpenOutputFile(const std::string& path, const OutputRules& rules, OutputFile& file) {
  file.interrupt_fd = rules.interrupt_fd;
  if (path.empty() || path.back() == '/') return Fail(file, "", "is not a file name");
  file.final_path = FollowLinks(path);
  if (file.final_path.empty()) return FailWithErrno(file, "cannot open", errno);
  struct stat existing {};
  const bool exists = stat(file.final_path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return Fail(file, "", "is a directory");
  // Renaming a file over a device or a FIFO would replace the node itself.
  if (exists && !S_ISREG(existing.st_mode)) return OpenInPlace(file.final_path, S_ISFIFO(existing.st_mode), file);
  if (exists && (existing.st_mode & 0222) == 0 && !rules.force)
    return Fail(file, "cannot write", "the file is read-only", true);
  if (!CreateTemporary(DirectoryOf(file.final_path), rules, file)) return false;
  if (exists) fchmod(file.fd, existing.st_mode & 07777);
  return true;
}

void AdoptOutputStream(int fd, int interrupt_fd, OutputFile& file) {
  file.fd = fd;
  file.owns_fd = false;
  file.in_place = true;
  struct stat info {};
  file.may_block = fstat(fd, &info) != 0 || !S_ISREG(info.st_mode);
  file.interrupt_fd = interrupt_fd;
}

bool WriteOutputFile(OutputFile& file, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    // A stream takes at most PIPE_BUF bytes once it says it is writable, so
    // even a blocking one (standard output) never blocks past the interrupt.
    if (file.may_block && !WaitUntilReady(file.fd, POLLOUT, file.interrupt_fd))
      return FailWithErrno(file, "cannot write", EINTR);
    const size_t chunk = file.may_block ? std::min<size_t>(size, PIPE_BUF) : size;
    const ssize_t written = write(file.fd, bytes, chunk);
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return FailWithErrno(file, "cannot write", errno);
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool CommitOutputFile(OutputFile& file) {
  if (file.owns_fd) {
    const int fd = file.fd;
    file.fd = -1;
    file.owns_fd = false;
    // A file system may report a failed write only here.
    if (close(fd) != 0) return FailWithErrno(file, "cannot write", errno);
  }
  if (file.temporary_path.empty()) {
    file.committed = true;
    return true;
  }
  if (rename(file.temporary_path.c_str(), file.final_path.c_str()) != 0)
    return FailWithErrno(file, "cannot write", errno);
  file.committed = true;
  return true;
}

}  // namespace retroview
