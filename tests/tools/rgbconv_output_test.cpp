// Where rgbconv's output goes: the rules every writer of the project follows
// (devices and FIFOs in place, links written through, read-only files only
// with --force, whole or not at all under a short temporary name), and
// failures told with their real cause.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "picture_fixtures.h"
#include "rgbconv_run.h"
#include "support/child_start.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::RunResult;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

const std::vector<uint8_t> kPixels{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};  // 2x2

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

TEST(RgbconvOutputFile, FailuresAreToldWithTheirCauseAndLeaveTheTarget) {
  for (const retroview::testing::FailingTarget& target : retroview::testing::FailingTargets()) {
    SCOPED_TRACE(target.name);
    const std::string dir = ScratchDir();
    WriteFile(dir + "/in.rgb", RgbFile(2, 2, kPixels));
    const std::string path = target.make(dir);
    const std::vector<std::string> before = Listing(dir);
    const RunResult run = RunRgbconv(dir, {"--format", "rgb", "in.rgb", path});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "rgbconv: " + path + ": " + target.step + ": " + target.cause +
                           (target.read_only ? "; --force replaces it" : "") + "\n");
    target.check(path);
    EXPECT_EQ(Listing(dir), before);  // no temporary left behind
  }
}

// As cp does: the output compared with the input by inode and by resolved
// path, refused before anything is read, the input left whole.
TEST(RgbconvOutputFile, TheInputAsItsOwnOutputIsRefused) {
  struct Case {
    const char* output;
    const char* input;
  };
  for (const Case& c : {Case{"in.rgb", "in.rgb"}, Case{"./sub/../in.rgb", "in.rgb"}, Case{"link.rgb", "in.rgb"},
                        Case{"in.rgb", "hard.rgb"}, Case{"--force", "in.rgb"}}) {
    SCOPED_TRACE(c.output);
    const std::string dir = ScratchDir();
    WriteFile(dir + "/in.rgb", RgbFile(2, 2, kPixels));
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("in.rgb", (dir + "/link.rgb").c_str()), 0);
    ASSERT_EQ(link((dir + "/in.rgb").c_str(), (dir + "/hard.rgb").c_str()), 0);
    const std::vector<std::string> before = Listing(dir);
    // --force replaces a read-only file, never the input.
    const std::string output = std::string(c.output) == "--force" ? "in.rgb" : c.output;
    std::vector<std::string> args = {c.input, output};
    if (std::string(c.output) == "--force") args.insert(args.begin(), "--force");
    const RunResult run = RunRgbconv(dir, args);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err,
              "rgbconv: " + output + ": is the input " + c.input + " itself (the same file); write to another name\n");
    EXPECT_EQ(ReadFile(dir + "/in.rgb"), RgbFile(2, 2, kPixels));
    EXPECT_EQ(Listing(dir), before);
  }
}

TEST(RgbconvOutputFile, ForceReplacesAReadOnlyFileAndKeepsItsMode) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/in.rgb", RgbFile(2, 2, kPixels));
  WriteFile(dir + "/kept.rgb", "older");
  chmod((dir + "/kept.rgb").c_str(), 0444);
  const RunResult run = RunRgbconv(dir, {"--force", "in.rgb", "kept.rgb"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir + "/kept.rgb"), RgbFile(2, 2, kPixels));
  EXPECT_EQ(ModeOf(dir + "/kept.rgb") & 07777, 0444u);
}

TEST(RgbconvOutputFile, ANewFileTakesTheUmasksMode) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/in.rgb", RgbFile(2, 2, kPixels));
  retroview::testing::RunOptions options;
  options.working_dir = dir;
  const RunResult run = retroview::testing::RunProgram(
      "/bin/sh", {"-c", "umask 027; exec \"$0\" in.rgb new.rgb", RGBCONV_BINARY}, options);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ModeOf(dir + "/new.rgb") & 07777, 0640u);
}

TEST(RgbconvOutputFile, AFileGrowingPastItsLimitIsToldAsSuchAndLeavesNoTemporary) {
  // The file-size limit makes the write fail as a full disk does.
  const std::string dir = ScratchDir();
  WriteFile(dir + "/in.rgb", RgbFile(100, 100, std::vector<uint8_t>(30000, 77)));
  retroview::testing::RunOptions options;
  options.working_dir = dir;
  const RunResult run = retroview::testing::RunProgram(
      "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" in.rgb out.rgb", RGBCONV_BINARY}, options);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "rgbconv: out.rgb: cannot write: File too large\n");
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"in.rgb"});
}

TEST(RgbconvOutputFile, DanglingLinksAreWrittenThroughAndLongNamesWork) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/in.rgb", RgbFile(2, 2, kPixels));
  ASSERT_EQ(symlink("sub/new.rgb", (dir + "/link.rgb").c_str()), 0);
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
  const std::string longest = std::string(251, 'n') + ".rgb";  // the most a name may have
  for (const std::string& output : {std::string("link.rgb"), longest}) {
    SCOPED_TRACE(output);
    const RunResult run = RunRgbconv(dir, {"in.rgb", output});
    EXPECT_EQ(run.exit_status, 0) << run.err;
  }
  EXPECT_TRUE(S_ISLNK(ModeOf(dir + "/link.rgb")));
  EXPECT_EQ(ReadFile(dir + "/sub/new.rgb"), RgbFile(2, 2, kPixels));
  EXPECT_EQ(ReadFile(dir + "/" + longest), RgbFile(2, 2, kPixels));
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"in.rgb", "link.rgb", longest, "sub"}));
  EXPECT_EQ(Listing(dir + "/sub"), std::vector<std::string>{"new.rgb"});
}

// rgbconv in `dir` reading standard input from a pipe whose writing end is
// `*input`; its output and messages go nowhere.
pid_t StartRgbconvOnPipe(const std::string& dir, const std::vector<std::string>& args, int* input) {
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  std::vector<char*> argv{const_cast<char*>(RGBCONV_BINARY)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    retroview::testing::DefaultSignalsInChild();
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(fds[0], 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(RGBCONV_BINARY, argv.data());
    _exit(127);
  }
  close(fds[0]);
  *input = fds[1];
  return pid;
}

// Waits for a hidden file, the temporary, to appear in `dir`.
bool TemporaryAppears(const std::string& dir) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : Listing(dir))
      if (name.front() == '.') return true;
    poll(nullptr, 0, 5);
  }
  return false;
}

TEST(RgbconvOutputFile, ASignalWhileWritingRemovesTheTemporaryAndEndsTheProcessWithIt) {
  // The picture comes slowly through a pipe, so the signal finds the output
  // half written under its temporary name, whatever the input's format.
  std::vector<uint8_t> noise(600 * 400 * 3);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 13);
  const std::string png = RgbPngBytes(600, 400, noise);
  const std::string rgb = RgbFile(600, 400, noise);
  struct Case {
    int signal_number;
    std::string first_part;  // of the input, written before the signal
  };
  for (const Case& c : {Case{SIGINT, rgb.substr(0, rgb.size() / 2)}, Case{SIGTERM, png.substr(0, png.size() / 2)},
                        Case{SIGHUP, rgb.substr(0, 100000)}}) {
    SCOPED_TRACE(strsignal(c.signal_number));
    const std::string dir = ScratchDir();
    int input = -1;
    const pid_t pid = StartRgbconvOnPipe(dir, {"--size", "300x200", "-", "out.png"}, &input);
    ASSERT_EQ(write(input, c.first_part.data(), c.first_part.size()), ssize_t(c.first_part.size()));
    const bool appeared = TemporaryAppears(dir);
    kill(pid, c.signal_number);
    int status = 0;
    waitpid(pid, &status, 0);
    close(input);
    ASSERT_TRUE(appeared);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    EXPECT_EQ(Listing(dir), std::vector<std::string>{});
  }
}

TEST(RgbconvOutputFile, ControlCharactersInTheLineAreEscaped) {
  const std::string dir = ScratchDir();
  RunResult run = RunRgbconv(dir, {"a\x1b[2Jb.png", "out.rgb"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "rgbconv: a\\x1b[2Jb.png: cannot open: No such file or directory\n");
  run = RunRgbconv(dir, {"--fit",
                         "\x9b"
                         "2J",
                         "a.png", "out.rgb"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.err.rfind("rgbconv: --fit: unknown display mode '\\x9b2J'; ", 0), 0u) << run.err;
}

}  // namespace
}  // namespace rgbconv_testing
