/*
 * Starts a program with its three standard streams on pipes, feeds and drains them in a single
 * poll loop, then collects its exit and peak memory. Serving all pipes together matters: a program
 * stuck on a full output pipe stops reading its input, and the other way round. The loop runs
 * until both outputs are closed or the deadline passes. RunDialogue is the same run with the
 * viewer's settings filled in.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "support/child_start.h"

namespace retroview::testing {

RunResult RunProgram(const std::string& path, const std::vector<std::string>& args, const RunOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec keeps the child from holding the write end of its own input, which would hide
  // the end of input from it. The copies dup2 makes do not carry the flag.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  std::vector<std::string> env = ChildEnvironment(options.env);
  const std::vector<char*> envp = EnvironmentPointers(env);
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    DefaultSignalsInChild();
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The change of directory comes before execve, so a relative `path` is looked up from the
    // working directory.
    if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0) _exit(126);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  // While this process held a write end, reading the outputs would never reach their end.
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Input larger than the pipe holds would otherwise block here while the program waits for its
  // output to be read.
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);

  RunResult result;
  size_t written = 0;
  bool in_open = true;
  if (options.stdin_data.empty()) {
    close(in_pipe[1]);
    in_open = false;
  }
  bool out_open = true, err_open = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
  bool killed = false;
  while (out_open || err_open) {
    // poll skips negative descriptors, so closed streams keep their places and the indexes below
    // stay fixed.
    pollfd fds[3] = {{out_open ? out_pipe[0] : -1, POLLIN, 0},
                     {err_open ? err_pipe[0] : -1, POLLIN, 0},
                     {in_open ? in_pipe[1] : -1, POLLOUT, 0}};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      // A hang-up sets revents too; the read then takes what is left and at last gives 0, which
      // closes the stream.
      if (fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        (i == 0 ? out_open : err_open) = false;
      }
    }
    if (in_open && fds[2].revents != 0) {
      const ssize_t n = write(in_pipe[1], options.stdin_data.data() + written, options.stdin_data.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // Any other error gives up the rest of the input by counting it as written, so the pipe is
      // closed while output is still collected.
      if (n < 0 && errno != EAGAIN && errno != EINTR) written = options.stdin_data.size();
      if (written == options.stdin_data.size()) {
        close(in_pipe[1]);
        in_open = false;
      }
    }
  }
  if (in_open) close(in_pipe[1]);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child; Linux counts ru_maxrss in KiB.
  wait4(pid, &status, 0, &usage);
  result.peak_rss_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.term_signal = WTERMSIG(status);
  // Tells a timeout from a SIGKILL that came from elsewhere.
  if (killed) result.err += "\n[test: killed after timeout]\n";
  return result;
}

RunResult RunDialogue(const std::string& dir, const std::string& dialogue,
                      std::map<std::string, std::optional<std::string>> env) {
  RunOptions options;
  options.stdin_data = dialogue;
  options.working_dir = dir;
  env.try_emplace("RETROVIEW_DISPLAY", "none");
  // The program starts inside `dir`, so a relative `dir` would be resolved a second time from
  // there.
  env.try_emplace("RETROVIEW_SCREENSHOT", dir + "/shot.png");
  options.env = std::move(env);
  return RunProgram(RETROVIEW_BINARY, {}, options);
}

std::string MenuTranscript() {
  // The umlaut is spelled as its two UTF-8 bytes. A hex escape runs on over following hex digits;
  // here the "h" ends it.
  return "Name des RGB-Files : \n"
         "Bitte w\xc3\xa4hlen Sie den Grafikmodus\n"
         "================================\n"
         "\n"
         "\n"
         "(1) - Hercules  720x348    2 Farben\n"
         "(2) - CGA       640x200    2 Farben\n"
         "(3) - EGA       640x350   16 Farben    #1\n"
         "(4) - EGA       640x350   16 Farben    #2\n"
         "(5) - VGA       640x480   16 Farben    #1\n"
         "(6) - VGA       640x480   16 Farben    #2\n"
         "(7) - VGA       320x200  256 Farben\n"
         "\n"
         "(jede andere Taste) - AUTODETECT\n"
         "\n"
         "Nr.: \n"
         "\n";
}

}  // namespace retroview::testing
