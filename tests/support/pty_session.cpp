/*
 * Runs a program as the child of a pseudo-terminal and drives it from the master side. All output
 * collects in the session's `shown`, fed by one polling read that both the text search and the
 * wait for the end use, so neither loses what the other took. The exit is collected once and
 * remembered in `ended`, which guards later waits and kills. A session starts with one of the
 * Start functions and ends with ClosePty, which may follow HangUp or WaitForEnd.
 */
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "support/child_start.h"

namespace retroview::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting without end.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Takes what the terminal has to show, waiting at most `wait_ms`; false once
// the program's side of the terminal is closed.
bool TakeShown(PtySession& session, int wait_ms) {
  pollfd fd{session.master_fd, POLLIN, 0};
  const int ready = poll(&fd, 1, wait_ms);
  // An interrupted wait counts as still open; the callers loop and work out the time left anew.
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  char buffer[4096];
  const ssize_t n = read(session.master_fd, buffer, sizeof buffer);
  if (n > 0) {
    session.shown.append(buffer, static_cast<size_t>(n));
    return true;
  }
  return n < 0 && (errno == EINTR || errno == EAGAIN);  // EIO: the last program-side descriptor closed
}

// Once the child is collected its pid may go to another process, so waitpid is not asked again.
// With WNOHANG a running child gives 0 and the result is false.
bool Reap(PtySession& session, int options) {
  if (session.ended) return true;
  const pid_t done = waitpid(session.pid, &session.wait_status, options);
  if (done == session.pid) session.ended = true;
  return session.ended;
}

// In the child, before the viewer starts: the signals as a login shell hands
// them to a program it runs, but for those the caller ignores.
void ResetSignals(const std::vector<int>& ignored_signals) {
  // Ignored signals stay ignored across execve, so what is set here reaches the started program.
  DefaultSignalsInChild();
  for (int s : ignored_signals) signal(s, SIG_IGN);
}

}  // namespace

namespace {

PtySession StartOnPty(const std::string& dir, std::map<std::string, std::optional<std::string>> env,
                      const std::vector<int>& ignored_signals, const std::vector<std::string>& command,
                      const winsize* size = nullptr) {
  // try_emplace leaves an entry the caller gave, even one holding std::nullopt.
  env.try_emplace("RETROVIEW_DISPLAY", "none");
  env.try_emplace("RETROVIEW_SCREENSHOT", dir + "/shot.png");
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = ChildEnvironment(env);
  const std::vector<char*> envp = EnvironmentPointers(environment);
  PtySession session;
  session.pid = forkpty(&session.master_fd, nullptr, nullptr, size);
  if (session.pid < 0) throw std::runtime_error("forkpty failed");
  if (session.pid == 0) {
    ResetSignals(ignored_signals);
    // _exit skips the exit handlers and stream buffers copied from the test program. Status 126
    // means the directory failed, 127 that the program could not be started.
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Programs started later must not inherit the master: their copy would keep the terminal open
  // after HangUp closes this one.
  fcntl(session.master_fd, F_SETFD, FD_CLOEXEC);
  return session;
}

}  // namespace

PtySession StartViewerOnPty(const std::string& dir, std::map<std::string, std::optional<std::string>> env,
                            const std::vector<int>& ignored_signals) {
  return StartOnPty(dir, std::move(env), ignored_signals, {RETROVIEW_BINARY});
}

PtySession StartViewerWithArgumentsOnPty(const std::string& dir, const std::vector<std::string>& arguments, int columns,
                                         int rows, std::map<std::string, std::optional<std::string>> env) {
  std::vector<std::string> command = {RETROVIEW_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  return StartOnPty(dir, std::move(env), {}, command, &size);
}

PtySession StartShellOnPty(const std::string& dir) {
  // Startup files and PROMPT_COMMAND could change or precede the prompt that tests wait for, so
  // both are kept out.
  return StartOnPty(dir, {{"PS1", std::string(kShellPrompt)}, {"PROMPT_COMMAND", std::nullopt}}, {},
                    {"/bin/bash", "--norc", "--noprofile", "-i"});
}

std::optional<std::string> ReadUntil(PtySession& session, std::string_view text, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Searching all unmatched output again finds a text that arrived split over two reads. With
    // "abcNr.: x" unread from 0, "Nr.: " gives "abcNr.: " and moves `seen` to 8. A failed search
    // leaves `seen` alone, so another text can still be looked for in the same output.
    const size_t at = session.shown.find(text, session.seen);
    if (at != std::string::npos) {
      const size_t end = at + text.size();
      std::string part = session.shown.substr(session.seen, end - session.seen);
      session.seen = end;
      return part;
    }
    const int left = MillisecondsLeft(deadline);
    if (left == 0 || !TakeShown(session, left)) return std::nullopt;
  }
}

void Type(PtySession& session, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(session.master_fd, bytes.data() + done, bytes.size() - done);
    // A partial write is carried on from `done`, and an interrupted one is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("cannot type at the terminal");
    done += static_cast<size_t>(n);
  }
}

termios TerminalModes(const PtySession& session) {
  termios modes{};
  if (tcgetattr(session.master_fd, &modes) != 0) throw std::runtime_error("tcgetattr on the terminal failed");
  return modes;
}

bool WaitForEnd(PtySession& session, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  bool open = true;
  // Output is taken while waiting, since a program blocked on a full terminal would never end. The
  // waits are capped because the program's end need not wake poll, for instance when a child of it
  // still holds the terminal.
  while (!Reap(session, WNOHANG)) {
    const int left = MillisecondsLeft(deadline);
    if (left == 0) {
      kill(session.pid, SIGKILL);
      // SIGKILL cannot be caught, so this wait without WNOHANG comes back.
      Reap(session, 0);
      return false;
    }
    // While the terminal is open its output wakes us; after that, look
    // again for the end at short intervals.
    if (open)
      open = TakeShown(session, std::min(left, 100));
    else
      poll(nullptr, 0, std::min(left, 10));
  }
  while (open) {  // what it showed last
    const size_t before = session.shown.size();
    open = TakeShown(session, 0);
    // A process left behind can hold the terminal open, so a look that brings nothing new also
    // ends the loop.
    if (session.shown.size() == before) break;
  }
  return true;
}

void HangUp(PtySession& session) {
  if (session.master_fd >= 0) close(session.master_fd);
  // Makes a second call do nothing, so ClosePty can follow HangUp.
  session.master_fd = -1;
}

void ClosePty(PtySession& session) {
  if (session.pid > 0 && !session.ended) {
    kill(session.pid, SIGKILL);
    Reap(session, 0);
  }
  HangUp(session);
}

}  // namespace retroview::testing
