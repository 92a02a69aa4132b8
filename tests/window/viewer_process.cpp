#include "window/viewer_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <chrono>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/child_start.h"
#include "support/patience.h"
#include "support/rgb_fixture.h"

namespace retroview::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The software GL driver that SDL loads leaks a little and is unloaded when
// the window goes, after which the leak checker can no longer tell whose the
// leak is. Loaded first and never unloaded, its leaks stay its own,
// suppressed as every system library's are: in this process, where the
// window's interface is tried, and in every viewer it starts.
constexpr const char* kGlDriver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
[[maybe_unused]] const bool gl_driver_kept = dlopen(kGlDriver, RTLD_NOW | RTLD_NODELETE) != nullptr;
#endif

// The viewer's environment: the test's, changed as asked.
std::vector<std::string> ViewerEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> out = ChildEnvironment(changes);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's runtime must come first, as it does in this process.
  std::string runtime;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (name.find("/libasan.so") == std::string::npos) return 0;
        *static_cast<std::string*>(found) = name;
        return 1;
      },
      &runtime);
  if (!runtime.empty() && !changes.contains("LD_PRELOAD") && access(kGlDriver, R_OK) == 0)
    out.push_back("LD_PRELOAD=" + runtime + " " + kGlDriver);
#endif
  return out;
}

}  // namespace

ViewerProcess::ViewerProcess(const std::string& dir, const std::map<std::string, std::optional<std::string>>& env,
                             const std::vector<std::string>& args)
    : out_path_(dir + "/stdout.txt"), err_path_(dir + "/stderr.txt") {
  std::vector<std::string> environment = ViewerEnvironment(env);
  const std::vector<char*> envp = EnvironmentPointers(environment);
  std::vector<std::string> command = {RETROVIEW_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int in_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const int out_fd = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err_fd = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out_fd < 0 || err_fd < 0) throw std::runtime_error("cannot create the output files in " + dir);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    DefaultSignalsInChild();
    dup2(in_pipe[0], 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(RETROVIEW_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_fd);
  close(err_fd);
  stdin_fd_ = in_pipe[1];
  signal(SIGPIPE, SIG_IGN);  // a viewer that has already ended must not end the test
}

ViewerProcess::~ViewerProcess() {
  EndInput();
  if (Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void ViewerProcess::Type(const std::string& text) {
  size_t done = 0;
  while (stdin_fd_ >= 0 && done < text.size()) {
    const ssize_t n = write(stdin_fd_, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void ViewerProcess::EndInput() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  stdin_fd_ = -1;
}

bool ViewerProcess::Running() {
  if (end_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  ViewerEnd end;
  if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.term_signal = WTERMSIG(status);
  end_ = end;
  return false;
}

void ViewerProcess::Signal(int signal_number) {
  if (Running()) kill(pid_, signal_number);
}

std::optional<bool> ViewerProcess::LookAtItsEnd(const std::function<void()>& make_it_end,
                                                const std::function<bool()>& look) {
  if (end_ || ptrace(PTRACE_SEIZE, pid_, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT)) != 0) {
    make_it_end();
    return std::nullopt;
  }
  make_it_end();
  std::optional<bool> said;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t got = waitpid(pid_, &status, __WALL | WNOHANG);
    if (got == 0) {
      poll(nullptr, 0, 5);
      continue;
    }
    if (got != pid_ || !WIFSTOPPED(status)) {
      // Ended without the stop at its end (it cannot be, but then it is over).
      if (got == pid_) {
        ViewerEnd end;
        if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) end.term_signal = WTERMSIG(status);
        end_ = end;
      }
      return said;
    }
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      said = look();
      ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
      return said;
    }
    // A signal on its way to the viewer: it goes on to it.
    const int signal_number = WSTOPSIG(status);
    ptrace(PTRACE_CONT, pid_, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(signal_number)));
  }
  return said;
}

ViewerEnd ViewerProcess::Wait(int timeout_ms) {
  if (!WaitUntil([this] { return !Running(); }, std::chrono::milliseconds(timeout_ms))) return {.timed_out = true};
  return *end_;
}

bool ViewerProcess::AwaitsInput() const {
  // The system call the main thread sleeps in, with its arguments: the
  // viewer's wait polls two descriptors (the input and the signals); a wait
  // for the display server polls its one connection.
  std::istringstream call(ReadFile("/proc/" + std::to_string(pid_) + "/syscall"));
  long number = -1;
  std::string fds, count;
  call >> number >> fds >> count;
#if defined(__x86_64__)
  const bool polls = number == SYS_poll || number == SYS_ppoll;
#else
  const bool polls = number == SYS_ppoll;
#endif
  return polls && count == "0x2";
}

std::string ViewerProcess::Out() const { return ReadFile(out_path_); }
std::string ViewerProcess::Err() const { return ReadFile(err_path_); }

std::string AwaitViewerWindow(const VirtualDisplay& display, ViewerProcess& viewer) {
  std::optional<std::string> window;
  WaitUntil([&] {
    window = FindWindowOf(display, viewer.pid(), "retroview");
    return window || !viewer.Running();
  });
  if (!window) ADD_FAILURE() << "no window appeared; stderr: " << viewer.Err();
  return window.value_or("");
}

}  // namespace retroview::testing
