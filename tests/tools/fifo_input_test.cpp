// A FIFO that no one writes to, named as the picture: the run waits for it,
// as for any input that keeps a read waiting, and a signal ends the wait and
// the run, as it ends any other.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/child_start.h"
#include "support/patience.h"
#include "support/rgb_fixture.h"

namespace retroview::testing {
namespace {

// Starts the program in `dir` with no display, its output to /dev/null.
pid_t Start(const std::string& dir, const std::vector<std::string>& argv) {
  std::vector<std::string> environment = ChildEnvironment({{"RETROVIEW_DISPLAY", "none"}});
  std::vector<char*> env = EnvironmentPointers(environment);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    DefaultSignalsInChild();
    if (chdir(dir.c_str()) != 0) _exit(127);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  return pid;
}

// Waits up to `timeout_ms` for the program to end; its wait status, or -1
// (it is then killed).
int WaitStatus(pid_t pid, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST(FifoInput, ASignalEndsTheWaitForAWriter) {
  struct Case {
    std::vector<std::string> argv;
    int signal;
  };
  const Case cases[] = {
      {{RETROVIEW_BINARY, "-o", "out/", "-m", "7", "ff"}, SIGTERM},
      {{RETROVIEW_BINARY, "ff"}, SIGINT},
      {{RETROVIEW_BINARY, "--terminal", "sixel", "ff"}, SIGHUP},
      {{RGBCONV_BINARY, "ff", "x.rgb"}, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[1] + " ... " + c.argv.back());
    const std::string dir = ScratchDir();
    ASSERT_EQ(mkfifo((dir + "/ff").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/out").c_str(), 0700), 0);
    const pid_t pid = Start(dir, c.argv);
    ASSERT_GT(pid, 0);
    // Long enough to be waiting for the writer; not ended by itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "it ended without a writer: status " << status;
    kill(pid, c.signal);
    status = WaitStatus(pid, kPatienceMs);
    ASSERT_NE(status, -1) << "the signal did not end it";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
  }
}

}  // namespace
}  // namespace retroview::testing
