#include "runner/timed_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "runner/spawn_args.h"

namespace retroview::bench {
namespace {

// Every descriptor is opened close-on-exec: timed_exec gets only the four
// that are dup2'ed onto 0 to 3, so no stray pipe end keeps a reader waiting
// for an end of input.
int OpenOrThrow(const char* path, int flags) {
  const int fd = open(path, flags | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error(std::string("cannot open ") + path + ": " + std::strerror(errno));
  return fd;
}

// timed_exec's command line: the stages joined by lone "|" arguments.
std::vector<std::string> TimedExecArgs(const TimedJob& job) {
  std::vector<std::string> args = {TIMED_EXEC_BINARY};
  for (size_t i = 0; i < job.stages.size(); ++i) {
    if (i > 0) args.emplace_back("|");
    args.insert(args.end(), job.stages[i].begin(), job.stages[i].end());
  }
  return args;
}

int InputFd(const TimedJob& job) {
  if (!job.input_file.empty()) return OpenOrThrow(job.input_file.c_str(), O_RDONLY);
  // A dialogue of a few bytes fits in the pipe's buffer: writing it before
  // the start cannot block, and it is all there when the viewer asks.
  int input[2];
  if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const ssize_t written = write(input[1], job.input.data(), job.input.size());
  close(input[1]);
  if (written != static_cast<ssize_t>(job.input.size())) throw std::runtime_error("cannot fill the input pipe");
  return input[0];
}

std::string ReadAll(int fd) {
  std::string text;
  char chunk[512];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace

TimedResult RunTimed(const TimedJob& job, const std::string& error_path) {
  const int in_fd = InputFd(job);
  const int out_fd = OpenOrThrow("/dev/null", O_WRONLY);
  const int err_fd = OpenOrThrow(error_path.empty() ? "/dev/null" : error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  posix_spawn_file_actions_adddup2(&actions, report[1], 3);
  const std::vector<std::string> args = TimedExecArgs(job);
  const std::vector<char*> argv = SpawnArgs(args), environment = SpawnArgs(job.environment);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  for (const int fd : {in_fd, out_fd, err_fd, report[1]}) close(fd);
  if (error != 0) {
    close(report[0]);
    throw std::runtime_error(std::string("cannot start timed_exec: ") + std::strerror(error));
  }
  const std::string line = ReadAll(report[0]);
  close(report[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  TimedResult result;
  long long wall_ns = 0;
  std::istringstream fields(line);
  if (!(fields >> wall_ns >> result.peak_rss_kib)) {
    result.failure = "timed_exec reported nothing (see its standard error)";
    return result;
  }
  result.wall_ms = static_cast<double>(wall_ns) / 1e6;
  std::getline(fields >> std::ws, result.failure);
  result.succeeded = result.failure == "ok";
  if (result.succeeded) result.failure.clear();
  return result;
}

}  // namespace retroview::bench
