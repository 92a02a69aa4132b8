// The machine's two hosts: the process's own, whose waits must let a signal
// that came with the input go first, and the one in memory, on which the
// dialogue runs as it runs on the process's descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>

#include "control/run_viewer.h"
#include "display/bgi_drivers.h"
#include "io/run_end.h"
#include "pc/host/memory_host.h"
#include "support/in_process_pc.h"
#include "support/rgb_fixture.h"

namespace retroview::testing {
namespace {

// SIGTERM held back for the test's thread and taken from a signalfd of its
// own, as the viewer holds its signals back and takes them.
struct HeldTermination {
  HeldTermination() {
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, &before);
    signal_fd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  }
  ~HeldTermination() {
    // Nothing may stay pending once the signal is let through again.
    for (signalfd_siginfo info{}; read(signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info);) {
    }
    close(signal_fd);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  HeldTermination(const HeldTermination&) = delete;
  HeldTermination& operator=(const HeldTermination&) = delete;
  sigset_t set{}, before{};
  int signal_fd = -1;
};

// The wait's looks at its descriptors, counted; at the chosen look the input
// arrives (when a pipe is given) and SIGTERM is sent, both just before the
// look, so that they come between whatever the wait did before and the look.
struct PollScript {
  int signal_at = 0;
  int pipe_to_fill = -1;
  int looks = 0;
};
PollScript script;

int ScriptedPoll(pollfd* fds, nfds_t count, int timeout_ms) {
  if (++script.looks == script.signal_at) {
    if (script.pipe_to_fill >= 0) {
      EXPECT_EQ(write(script.pipe_to_fill, "typed\n", 6), 6);
    }
    raise(SIGTERM);
  }
  return ::poll(fds, count, timeout_ms);
}

TEST(OsHost, ASignalThatComesWithTheInputGoesBeforeIt) {
  struct Case {
    const char* what;
    bool input_there_before;  // else it comes through a pipe at the signal's look
    int signal_at;
  };
  for (const Case& c : {Case{"input already there, the signal at the first look", true, 1},
                        Case{"input and signal while waiting", false, 2}}) {
    SCOPED_TRACE(c.what);
    HeldTermination held;
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    if (c.input_there_before) {
      ASSERT_EQ(write(pipe_fds[1], "typed\n", 6), 6);
    }
    script = {c.signal_at, c.input_there_before ? -1 : pipe_fds[1], 0};
    const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    {
      Pc pc(InProcessPc::NoWindow(), OsHostPorts{pipe_fds[0], out, out, Interrupts{held.signal_fd}, ScriptedPoll});
      try {
        const std::string line = ConsoleReadLine(pc.console);
        ADD_FAILURE() << "the input was taken first: " << line;
      } catch (const RunEnd& end) {
        EXPECT_EQ(end.signal_number, SIGTERM);
        EXPECT_EQ(end.exit_status, 128 + SIGTERM);
      }
      EXPECT_EQ(script.looks, c.signal_at);
    }
    close(out);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
  }
}

// The dialogue on the host in memory says, reads and draws exactly what it
// does on the process's descriptors.
TEST(MemoryHost, TheDialogueRunsOnItAsOnTheProcesssOwnHost) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(60, 40, Varied));
  WriteFile(dir + "/short.rgb", RgbFileBytes(8, 8, Varied, 3));
  for (const std::string& dialogue :
       {dir + "/pic.rgb\n1\n\n", dir + "/pic.rgb\n5\n\n", dir + "/pic.rgb\n7\n\n", dir + "/short.rgb\n5\n\n",
        dir + "/missing.rgb\n2\n", std::string("\n"), dir + "/pic.rgb\r\n9"}) {
    SCOPED_TRACE(dialogue);
    InProcessPc on_descriptors(dialogue);
    const RunEnd expected = RunViewer(on_descriptors.pc, {kCgaDriverImage, kEgaVgaDriverImage, kHercDriverImage});
    auto memory = std::make_unique<MemoryHost>(dialogue);
    MemoryHost& host = *memory;
    Pc in_memory(InProcessPc::NoWindow(), std::move(memory));
    const RunEnd end = RunViewer(in_memory, {kCgaDriverImage, kEgaVgaDriverImage, kHercDriverImage});
    ShutDownPc(in_memory);
    EXPECT_EQ(end.exit_status, expected.exit_status);
    EXPECT_EQ(host.output, on_descriptors.Output());
    EXPECT_EQ(host.notices, on_descriptors.Notices());
    EXPECT_TRUE(in_memory.video.memory == on_descriptors.pc.video.memory);
    EXPECT_EQ(in_memory.video.mode, on_descriptors.pc.video.mode);
  }
}

}  // namespace
}  // namespace retroview::testing
