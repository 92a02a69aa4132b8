/*
 * Runs the viewer as a child process with pipes on its standard input and output and a file for
 * its errors. StartViewer opens a session, AwaitOutput and EndSession gather output through
 * ReadSome against a deadline, and EndSession, called last and once, closes both pipes and
 * collects the process.
 */
#include "window/viewer_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "runner/spawn_args.h"

namespace retroview::bench {
namespace {

using Clock = std::chrono::steady_clock;

// One read of whatever output is there, waiting at most `wait_ms`; false at
// its end.
bool ReadSome(ViewerSession& session, int wait_ms) {
  pollfd ready{session.from_viewer, POLLIN, 0};
  // True also when nothing came or poll failed, so callers must check their deadline themselves.
  if (poll(&ready, 1, wait_ms) <= 0) return true;
  char chunk[4096];
  const ssize_t n = read(session.from_viewer, chunk, sizeof chunk);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  session.output.append(chunk, static_cast<size_t>(n));
  return true;
}

// Never negative, since poll would take that as waiting without end.
int LeftMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

ViewerSession StartViewer(const std::string& viewer, const std::vector<std::string>& environment,
                          const std::string& error_path, const std::vector<std::string>& args) {
  int input[2], output[2];
  // Close-on-exec keeps the parent's pipe ends out of the viewer; with its own copy of input[1] it
  // would never see its input end. The dup2 copies on 0, 1 and 2 stay open.
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const int err_fd = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (err_fd < 0) throw std::runtime_error("cannot open " + error_path);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  std::vector<std::string> command = {viewer};
  command.insert(command.end(), args.begin(), args.end());
  const std::vector<char*> argv = SpawnArgs(command), envp = SpawnArgs(environment);
  ViewerSession session;
  const int error = posix_spawn(&session.pid, viewer.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held output[1], reading would not reach an end after the viewer exits.
  close(input[0]);
  close(output[1]);
  close(err_fd);
  if (error != 0) throw std::runtime_error("cannot start " + viewer + ": " + std::strerror(error));
  session.to_viewer = input[1];
  session.from_viewer = output[0];
  return session;
}

bool AwaitOutput(ViewerSession& session, std::string_view text, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Searches all output so far: text split between two reads is found, and text from earlier
  // matches at once.
  while (session.output.find(text) == std::string::npos) {
    if (Clock::now() >= deadline || !ReadSome(session, LeftMs(deadline))) return false;
  }
  return true;
}

void Type(ViewerSession& session, std::string_view text) {
  if (write(session.to_viewer, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("cannot type into the viewer's input");
}

std::string ErrorOutput(const std::string& error_path) {
  std::string text;
  std::getline(std::ifstream(error_path), text, '\0');
  return text;
}

int EndSession(ViewerSession& session, int timeout_ms) {
  close(session.to_viewer);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Keeps draining so that a viewer still writing is not stuck on a full pipe.
  while (Clock::now() < deadline && ReadSome(session, LeftMs(deadline))) {
  }
  close(session.from_viewer);
  int status = 0;
  while (waitpid(session.pid, &status, WNOHANG) == 0) {
    // The deadline is shared with the draining above; the wait after SIGKILL leaves no zombie.
    if (Clock::now() >= deadline) {
      kill(session.pid, SIGKILL);
      waitpid(session.pid, &status, 0);
      return -1;
    }
    poll(nullptr, 0, 5);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace retroview::bench
