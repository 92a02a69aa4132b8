#include "window/viewer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "support/patience.h"
#include "support/rgb_fixture.h"

extern char** environ;

namespace retroview::testing {
namespace {

std::vector<std::string> ChangedEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> out;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    if (!changes.contains(text.substr(0, text.find('=')))) out.push_back(text);
  }
  for (const auto& [name, value] : changes)
    if (value) out.push_back(name + "=" + *value);
  return out;
}

}  // namespace

ViewerProcess::ViewerProcess(const std::string& dir, const std::map<std::string, std::optional<std::string>>& env,
                             const std::vector<std::string>& args)
    : out_path_(dir + "/stdout.txt"), err_path_(dir + "/stderr.txt") {
  std::vector<std::string> environment = ChangedEnvironment(env);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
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

ViewerEnd ViewerProcess::Wait(int timeout_ms) {
  if (!WaitUntil([this] { return !Running(); }, std::chrono::milliseconds(timeout_ms))) return {.timed_out = true};
  return *end_;
}

std::string ViewerProcess::Out() const { return ReadFile(out_path_); }
std::string ViewerProcess::Err() const { return ReadFile(err_path_); }

std::string AwaitViewerWindow(const VirtualDisplay& display, ViewerProcess& viewer) {
  std::optional<std::string> window;
  WaitUntil([&] {
    window = FindWindow(display, "retroview");
    return window || !viewer.Running();
  });
  if (!window) ADD_FAILURE() << "no window appeared; stderr: " << viewer.Err();
  return window.value_or("");
}

}  // namespace retroview::testing
