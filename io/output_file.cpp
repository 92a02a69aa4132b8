#include "io/output_file.h"

#include "io/interrupts.h"
#include "io/run_end.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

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

// The names of the temporaries being written, for a signal handler to remove
// before the process dies. A handler can reach nothing but what is global,
// so this is the one table of the kind: fixed slots, each claimed and given
// back with atomics that never lock, read by the handler without a lock.
// A temporary that finds no free slot is still removed on every other road.
struct GuardSlot {
  std::atomic<int> state{0};  // kFree, kClaimed (being filled), kHeld
  std::array<char, PATH_MAX> path{};
};
constexpr int kFree = 0, kClaimed = 1, kHeld = 2;
constexpr size_t kGuardSlots = 128;
std::array<GuardSlot, kGuardSlots> guarded_temporaries;

static_assert(std::atomic<int>::is_always_lock_free);

int GuardTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (size_t i = 0; i < kGuardSlots; ++i) {
    int expected = kFree;
    if (!guarded_temporaries[i].state.compare_exchange_strong(expected, kClaimed)) continue;
    std::copy(path.begin(), path.end(), guarded_temporaries[i].path.begin());
    guarded_temporaries[i].path[path.size()] = '\0';
    guarded_temporaries[i].state.store(kHeld);
    return static_cast<int>(i);
  }
  return -1;
}

void ReleaseTemporary(OutputFile& file) {
  if (file.guard_slot < 0) return;
  guarded_temporaries[static_cast<size_t>(file.guard_slot)].state.store(kFree);
  file.guard_slot = -1;
}

// Async-signal-safe: unlink, atomics, and re-raising the signal.
void RemoveTemporariesAndDie(int signal_number) {
  RemoveTemporariesNow();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

bool FailWithErrno(OutputFile& file, std::string step, int error_number) {
  Fail(file, std::move(step), std::strerror(error_number));
  file.failure.error_number = error_number;
  return false;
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

// ".retroview-", then ten letters and digits drawn at random: hidden, and
// named for the program, so that one left by a machine that lost power is
// known for what it is; independent of the target's name, so that a target
// name at the file system's limit works too; unguessable, so that no one can
// lay a link in its way beforehand (O_EXCL would refuse it anyway).
std::string RandomTemporaryName() {
  constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, 10> noise{};
  if (getrandom(noise.data(), noise.size(), 0) != static_cast<ssize_t>(noise.size())) {
    // No random source: still a fresh name each time, and O_EXCL keeps it safe.
    const auto mix = static_cast<unsigned long>(getpid()) * 2654435761u ^ static_cast<unsigned long>(time(nullptr));
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<unsigned char>(mix >> (i * 5));
  }
  std::string name = ".retroview-";
  for (const unsigned char byte : noise) name += kAlphabet[byte % kAlphabet.size()];
  return name;
}

// The descriptor a name stands for when it is one of this process's own
// (/dev/stdout and /dev/fd/N lead to /proc/self/fd/N), or -1. Opening such a
// name would open the file behind the descriptor afresh, at its start, and
// a pipe's or socket's link leads to no file at all.
int OwnDescriptorNamed(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return -1;
    const size_t slash = current.rfind('/');
    const std::string number = slash == std::string::npos ? current : current.substr(slash + 1);
    std::array<char, PATH_MAX> folder{};
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos && number.size() < 10 &&
        realpath(DirectoryOf(current).c_str(), folder.data()) != nullptr &&
        std::string(folder.data()) == "/proc/" + std::to_string(getpid()) + "/fd")
      return std::stoi(number);
    std::array<char, PATH_MAX> target{};
    const ssize_t length = readlink(current.c_str(), target.data(), target.size() - 1);
    if (length <= 0) return -1;
    const std::string next(target.data(), static_cast<size_t>(length));
    current = next.front() == '/' ? next : DirectoryOf(current) + "/" + next;
  }
  return -1;
}

bool OpenOwnDescriptor(int own_fd, OutputFile& file) {
  file.fd = fcntl(own_fd, F_DUPFD_CLOEXEC, 3);
  if (file.fd < 0) return FailWithErrno(file, "cannot open", errno);
  file.owns_fd = true;
  file.in_place = true;
  struct stat info {};
  file.may_block = fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode);
  return true;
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
      file.guard_slot = GuardTemporary(candidate);
      return true;
    }
    if (errno != EEXIST) return FailWithErrno(file, "cannot create", errno);
  }
  return Fail(file, "cannot create", "no free temporary name beside it");
}

// Gives the file its name only where the name is free, in one step no other
// process can come between: a rename that replaces nothing, or, on a file
// system without one, a hard link (which never replaces either) and the
// temporary name removed. errno is EEXIST when the name is taken.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

}  // namespace

std::string DescribeFailure(const OutputFailure& failure) {
  return failure.step.empty() ? failure.cause : failure.step + ": " + failure.cause;
}

void EndIfReaderWentAway(const OutputFailure& failure) {
  if (failure.error_number == EPIPE) EndBySignal(SIGPIPE);
}

OutputFile::~OutputFile() {
  if (owns_fd && fd >= 0) close(fd);
  if (!temporary_path.empty() && !committed) unlink(temporary_path.c_str());
  ReleaseTemporary(*this);
}

bool OpenOutputFile(const std::string& path, const OutputRules& rules, OutputFile& file) {
  file.interrupt_fd = rules.interrupt_fd;
  file.no_overwrite = rules.no_overwrite;
  if (path.empty() || path.back() == '/') return Fail(file, "", "is not a file name");
  if (rules.no_overwrite) {
    // Any name there, a dangling link included, is a file not to be written.
    struct stat there {};
    if (lstat(path.c_str(), &there) == 0) {
      file.failure = {"", "exists", false, true};
      return false;
    }
    file.final_path = path;
    return CreateTemporary(DirectoryOf(path), rules, file);
  }
  if (rules.replace_link) {
    struct stat there {};
    if (lstat(path.c_str(), &there) == 0 && S_ISLNK(there.st_mode)) {
      file.final_path = path;
      return CreateTemporary(DirectoryOf(path), rules, file);
    }
  }
  if (const int own_fd = OwnDescriptorNamed(path); own_fd >= 0) return OpenOwnDescriptor(own_fd, file);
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
  if (exists) {
    // The owner first: a change of owner clears the set-user-ID and
    // set-group-ID bits the mode then gives back. Who may not give the file
    // to its owner (anyone but root) may still give it its group, where they
    // belong to it; otherwise the file is theirs, as any new file is.
    if (fchown(file.fd, existing.st_uid, existing.st_gid) != 0) {
      [[maybe_unused]] const int group_only = fchown(file.fd, static_cast<uid_t>(-1), existing.st_gid);
    }
    fchmod(file.fd, existing.st_mode & 07777);
  }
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
    if (file.may_block && !WaitUntilReady(file.fd, POLLOUT, file.interrupt_fd)) {
      FailWithErrno(file, "cannot write", EINTR);
      file.failure.interrupted = true;
      return false;
    }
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
  if (file.no_overwrite) {
    if (!RenameWithoutReplacing(file.temporary_path, file.final_path)) {
      const int error = errno;
      if (error == EEXIST) {
        file.failure = {"", "exists", false, true};
        return false;
      }
      return FailWithErrno(file, "cannot write", error);
    }
  } else if (rename(file.temporary_path.c_str(), file.final_path.c_str()) != 0) {
    return FailWithErrno(file, "cannot write", errno);
  }
  file.committed = true;
  ReleaseTemporary(file);
  return true;
}

void GuardTemporariesAgainstSignals() {
  signal(SIGXFSZ, SIG_IGN);
  std::vector<int> ending = {SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                             SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int rt = SIGRTMIN; rt <= SIGRTMAX; ++rt) ending.push_back(rt);
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  for (const int signal_number : ending) {
    // One the caller ignores stays ignored; one the process watches is taken
    // at its safe points, which remove the temporary themselves.
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
        sigismember(&blocked, signal_number) == 1)
      continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

void RemoveTemporariesNow() {
  for (GuardSlot& slot : guarded_temporaries)
    if (slot.state.load() == kHeld) unlink(slot.path.data());
}

}  // namespace retroview
