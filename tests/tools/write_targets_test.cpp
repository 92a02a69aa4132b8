// Where the viewer's files and rgbconv's output may go besides plain files:
// the process's own descriptors, closed and failing standard streams, links
// at names that must not be written through, files of other users, a limit on
// file sizes, and a FIFO whose reader has stopped reading when a signal comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>

#include "picture_fixtures.h"
#include "rgbconv_run.h"
#include "support/child_start.h"
#include "support/sanitizers.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::RunOptions;
using retroview::testing::RunProgram;
using retroview::testing::RunResult;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

// `script` run by sh in `dir`, "$0" the program.
RunResult RunScript(const std::string& dir, const char* program, const std::string& script) {
  RunOptions options;
  options.working_dir = dir;
  options.env = {{"RETROVIEW_DISPLAY", std::nullopt},
                 {"RETROVIEW_ADAPTER", std::nullopt},
                 {"RETROVIEW_MONITOR", std::nullopt},
                 {"RETROVIEW_SCREENSHOT", std::nullopt}};
  return RunProgram("/bin/sh", {"-c", script, program}, options);
}

constexpr int kWidth = 6, kHeight = 4;

void WritePictures(const std::string& dir) {
  WriteFile(dir + "/pic.png", RgbPngBytes(kWidth, kHeight, Pattern(kWidth, kHeight, 7)));
  WriteFile(dir + "/pic.rgb", RgbFile(kWidth, kHeight, Pattern(kWidth, kHeight, 7)));
}

// The screen the viewer writes into a plain file, for comparison.
std::string ScreenAsFile(const std::string& dir) {
  const RunResult run = RunViewerArgs(dir, {"-o", "plain.png", "-m", "cga", "pic.png"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  const std::string bytes = ReadFile(dir + "/plain.png");
  std::filesystem::remove(dir + "/plain.png");
  return bytes;
}

// The names of the process's own descriptors are written where they stand,
// as cp writes them; a closed or failing standard stream is an error.
TEST(WriteTargets, OwnDescriptorsAreWrittenInPlaceAndAClosedOrFullStreamIsAnError) {
  struct Case {
    const char* name;
    const char* program;
    std::string script;
    int exit_status;
    std::string out;  // "screen": the viewer's screen as written into a file
    std::string err;
  };
  const std::string rgb = RgbFile(kWidth, kHeight, Pattern(kWidth, kHeight, 7));
  const std::vector<Case> cases = {
      {"viewer to /dev/stdout", RETROVIEW_BINARY, "exec \"$0\" -o /dev/stdout -m cga pic.png", 0, "screen", ""},
      {"viewer to /dev/fd/1", RETROVIEW_BINARY, "exec \"$0\" -o /dev/fd/1 -m cga pic.png", 0, "screen", ""},
      {"viewer to /dev/fd/3 open to append", RETROVIEW_BINARY,
       "echo kept > log; exec \"$0\" -o /dev/fd/3 -m cga pic.png 3>>log", 0, "", ""},
      {"viewer to a closed standard output", RETROVIEW_BINARY, "exec \"$0\" -o - -m cga pic.png >&-", 1, "",
       "retroview: standard output: cannot write: " + std::string(std::strerror(EBADF)) + "\n"},
      {"viewer to a full device", RETROVIEW_BINARY, "exec \"$0\" -o - -m cga pic.png >/dev/full", 1, "",
       "retroview: standard output: cannot write: " + std::string(std::strerror(ENOSPC)) + "\n"},
      {"rgbconv to /dev/stdout", RGBCONV_BINARY, "exec \"$0\" pic.png /dev/stdout", 0, rgb, ""},
      {"rgbconv to /dev/fd/1", RGBCONV_BINARY, "exec \"$0\" pic.png /dev/fd/1", 0, rgb, ""},
      {"rgbconv to a closed standard output", RGBCONV_BINARY, "exec \"$0\" pic.png - >&-", 1, "",
       "rgbconv: standard output: cannot write: " + std::string(std::strerror(EBADF)) + "\n"},
      {"rgbconv from a closed standard input", RGBCONV_BINARY, "exec \"$0\" - out.rgb <&-", 1, "",
       "rgbconv: standard input: is empty, not a picture\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = ScratchDir();
    WritePictures(dir);
    const std::string screen = ScreenAsFile(dir);
    const RunResult run = RunScript(dir, c.program, c.script);
    EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
    EXPECT_TRUE(run.out == (c.out == "screen" ? screen : c.out)) << run.out.size() << " bytes";
    EXPECT_EQ(run.err, c.err);
    if (std::string(c.name).find("append") != std::string::npos) {
      EXPECT_TRUE(ReadFile(dir + "/log") == "kept\n" + screen);
    }
    for (const std::string& name : Listing(dir))
      EXPECT_TRUE(name == "pic.png" || name == "pic.rgb" || name == "log") << name;
  }
}

// A pipe whose reader has gone (`retroview -o - ... | head`) ends the run
// quietly by SIGPIPE, as it ends other tools: nothing said, and a shell
// shows 141. The pipe has no reader from the start, so the first write finds
// it so.
TEST(WriteTargets, APipeWithNoReaderEndsTheRunBySigpipeQuietly) {
  const std::string dir = ScratchDir();
  WritePictures(dir);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", "-", "-m", "cga", "pic.png"},
        std::vector<std::string>{"--terminal", "sixel", "-m", "cga", "pic.png"}}) {
    SCOPED_TRACE(args.front());
    int out[2], err[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    close(out[0]);
    std::vector<char*> argv{const_cast<char*>(RETROVIEW_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      retroview::testing::DefaultSignalsInChild();
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      unsetenv("RETROVIEW_ADAPTER");
      setenv("RETROVIEW_DISPLAY", "none", 1);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execv(RETROVIEW_BINARY, argv.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(got));
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
    EXPECT_EQ(said, "");
  }
}

// --no-overwrite: a link at an output's name, even one that leads nowhere,
// is a file that is there; nothing is written through it.
TEST(WriteTargets, NoOverwriteNeverWritesThroughALink) {
  const std::string dir = ScratchDir();
  WritePictures(dir);
  std::filesystem::create_directories(dir + "/out");
  ASSERT_EQ(symlink("../victim.png", (dir + "/out/pic.cga.png").c_str()), 0);
  ASSERT_EQ(symlink("../victim.gpl", (dir + "/out/pic.vga.gpl").c_str()), 0);
  const RunResult run =
      RunViewerArgs(dir, {"-o", "out/", "-m", "cga", "--no-overwrite", "--palette", "gpl", "pic.png"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const RunResult vga =
      RunViewerArgs(dir, {"-o", "out/", "-m", "vga", "--no-overwrite", "--palette", "gpl", "pic.png"});
  EXPECT_EQ(vga.exit_status, 0) << vga.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/victim.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/victim.gpl"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/out/pic.cga.png"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/out/pic.vga.gpl"));
  // The cga palette file and the vga screen had free names.
  EXPECT_EQ(Listing(dir + "/out"),
            (std::vector<std::string>{"pic.cga.gpl", "pic.cga.png", "pic.vga.gpl", "pic.vga.png"}));
  EXPECT_EQ(ReadFile(dir + "/out/pic.vga.png").substr(1, 3), "PNG");
}

// As root, a replaced file stays its owner's, with its group and mode.
TEST(WriteTargets, AReplacedFileKeepsItsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  struct Case {
    const char* program;
    std::vector<std::string> args;
  };
  for (const Case& c :
       {Case{RETROVIEW_BINARY, {"-o", "u.png", "-m", "cga", "pic.png"}}, Case{RGBCONV_BINARY, {"pic.rgb", "u.png"}}}) {
    SCOPED_TRACE(c.program);
    const std::string dir = ScratchDir();
    WritePictures(dir);
    WriteFile(dir + "/u.png", "older");
    ASSERT_EQ(chown((dir + "/u.png").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod((dir + "/u.png").c_str(), 0640), 0);
    RunOptions options;
    options.working_dir = dir;
    const RunResult run = RunProgram(c.program, c.args, options);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    struct stat info {};
    ASSERT_EQ(stat((dir + "/u.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(dir + "/u.png").substr(1, 3), "PNG");
  }
}

// A file that outgrows the file-size limit (ulimit -f) fails to be written
// and says so; no temporary is left, and the process does not die of SIGXFSZ.
TEST(WriteTargets, AFileOutgrowingTheSizeLimitIsReportedAndLeavesNoTemporary) {
  struct Case {
    const char* name;
    const char* program;
    std::string script;
    std::string err;
  };
  const std::string too_large = std::strerror(EFBIG);
  // 1 KiB at most (sh counts 512-byte blocks); every screen below is larger.
  const std::vector<Case> cases = {
      {"the batch", RETROVIEW_BINARY, "ulimit -f 2; exec \"$0\" -o out.png -m vga --scale 2 noise.png",
       "retroview: out.png: cannot write: " + too_large + "\n"},
      {"the screenshot", RETROVIEW_BINARY,
       "ulimit -f 2; RETROVIEW_DISPLAY=none RETROVIEW_SCREENSHOT=shot.png exec \"$0\" -m vga noise.png",
       "retroview: cannot write the screenshot shot.png: " + too_large + "\n"},
      {"rgbconv", RGBCONV_BINARY, "ulimit -f 2; exec \"$0\" noise.png out.rgb",
       "rgbconv: out.rgb: cannot write: " + too_large + "\n"},
  };
  std::vector<uint8_t> noise(200 * 150 * 3);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 13);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = ScratchDir();
    WriteFile(dir + "/noise.png", RgbPngBytes(200, 150, noise));
    const RunResult run = RunScript(dir, c.program, c.script);
    EXPECT_EQ(run.term_signal, 0);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"noise.png"});
  }
}

// Few descriptors left (ulimit -n): a run that has enough writes its file,
// one that has too few says the real cause, for the picture it could not open.
TEST(WriteTargets, TooFewDescriptorsAreToldAsSuch) {
  // UndefinedBehaviorSanitizer needs descriptors of its own to check an
  // object's type: with four it takes a good exception for a bad one.
  if (retroview::testing::kUnderAddressSanitizer)
    GTEST_SKIP() << "the sanitizers need descriptors of their own to check objects";
  const std::string dir = ScratchDir();
  WritePictures(dir);
  for (const int limit : {8, 10, 12}) {
    SCOPED_TRACE(limit);
    const RunResult run = RunScript(dir, RETROVIEW_BINARY,
                                    "ulimit -n " + std::to_string(limit) + " && exec \"$0\" -o out.png -m vga pic.png");
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(dir + "/out.png").substr(1, 3), "PNG");
  }
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime needs a pipe of its own to look at memory.
  GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  // Standard input, output and error, and the signal descriptor: no room for
  // the picture. Run with no other descriptor than those three, whatever the
  // test itself was given.
  int err_pipe[2];
  ASSERT_EQ(pipe2(err_pipe, O_CLOEXEC), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(err_pipe[1], 2);
    close_range(3, ~0u, 0);
    const rlimit four{4, 4};
    if (chdir(dir.c_str()) != 0 || setrlimit(RLIMIT_NOFILE, &four) != 0) _exit(126);
    unsetenv("RETROVIEW_ADAPTER");
    unsetenv("RETROVIEW_DISPLAY");
    execl(RETROVIEW_BINARY, RETROVIEW_BINARY, "-o", "four.png", "-m", "vga", "pic.png", nullptr);
    _exit(127);
  }
  close(err_pipe[1]);
  std::string err;
  char buffer[4096];
  for (ssize_t got; (got = read(err_pipe[0], buffer, sizeof buffer)) > 0;) err.append(buffer, size_t(got));
  close(err_pipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  EXPECT_EQ(err, "retroview: pic.png: cannot open: " + std::string(std::strerror(EMFILE)) + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/four.png"));
}

// The program in `dir` with `args`, its standard output a pipe of one page
// given back in `*out` (nullptr: /dev/null), standard error to /dev/null.
pid_t StartProgram(const std::string& dir, const char* program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env, int* out) {
  int fds[2] = {-1, -1};
  if (out != nullptr) {
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    EXPECT_EQ(fcntl(fds[0], F_SETPIPE_SZ, 4096), 4096);
  }
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    retroview::testing::DefaultSignalsInChild();
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(out != nullptr ? fds[1] : null_fd, 1);
    dup2(null_fd, 2);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    unsetenv("RETROVIEW_ADAPTER");
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(program, argv.data());
    _exit(127);
  }
  if (out != nullptr) {
    close(fds[1]);
    *out = fds[0];
  }
  return pid;
}

// Waits until the pipe read at `fd` holds something: the writer has begun to
// write, and a pipe of one page that no one reads holds it there (once a
// page's buffer is taken, a pipe of one page is full).
bool WriteHasBegun(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + retroview::testing::kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    int held = 0;
    if (ioctl(fd, FIONREAD, &held) == 0 && held > 0) return true;
    poll(nullptr, 0, 5);
  }
  return false;
}

// A reader that stops reading holds the writer at its write, the pipe full;
// a signal then ends the run by that signal, not as a failed write.
TEST(WriteTargets, ASignalWhileAWriteWaitsForAFullPipeEndsTheRunByTheSignal) {
  struct Case {
    const char* name;
    const char* program;
    std::vector<std::string> args;  // "fifo": the FIFO's name
    std::map<std::string, std::string> env;
    bool to_stdout;
  };
  const std::vector<Case> cases = {
      {"the batch into a FIFO", RETROVIEW_BINARY, {"-o", "fifo", "-m", "vga", "--scale", "2", "noise.png"}, {}, false},
      {"the batch to a pipe", RETROVIEW_BINARY, {"-o", "-", "-m", "vga", "--scale", "2", "noise.png"}, {}, true},
      {"the screenshot into a FIFO",
       RETROVIEW_BINARY,
       {"-m", "vga", "noise.png"},
       {{"RETROVIEW_DISPLAY", "none"}, {"RETROVIEW_SCREENSHOT", "fifo"}},
       false},
      {"rgbconv into a FIFO", RGBCONV_BINARY, {"noise.png", "fifo"}, {}, false},
  };
  std::vector<uint8_t> noise(200 * 150 * 3);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 13);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = ScratchDir();
    WriteFile(dir + "/noise.png", RgbPngBytes(200, 150, noise));
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    int reader = -1;
    pid_t pid = -1;
    if (c.to_stdout) {
      pid = StartProgram(dir, c.program, c.args, c.env, &reader);
    } else {
      reader = open((dir + "/fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      EXPECT_EQ(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);  // every screen here is larger
      pid = StartProgram(dir, c.program, c.args, c.env, nullptr);
    }
    const bool held = WriteHasBegun(reader);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(reader);
    ASSERT_TRUE(held);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"fifo", "noise.png"}));
  }
}

}  // namespace
}  // namespace rgbconv_testing
