// Where the screenshot goes: written as every output file of the project is
// (devices and FIFOs in place, links written through, read-only files left
// alone, whole or not at all under a short temporary name), failures told in
// one line with their real cause, and the run's exit status never changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "support/fifo_feed.h"
#include "support/output_targets.h"
#include "support/png_file.h"
#include "support/pty_session.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace retroview::testing {
namespace {

// Dithered noise on the Hercules screen: a screenshot of many kilobytes.
std::array<uint8_t, 3> Noise(int x, int y) {
  return {static_cast<uint8_t>(x * 97 + y * 31), static_cast<uint8_t>(x * 13 + y * 57), static_cast<uint8_t>(x * y)};
}

std::string FailureLine(const std::string& path, const std::string& cause) {
  return "retroview: cannot write the screenshot " + path + ": " + cause + "\n";
}

// The Hercules run of pic.rgb with the screenshot at `path`.
RunResult RunWithScreenshotAt(const std::string& dir, const std::string& path) {
  return RunDialogue(dir, "pic.rgb\n1\n", {{"RETROVIEW_SCREENSHOT", path}});
}

void ExpectValidScreenshot(const std::string& path) {
  const IndexedPng shot = ReadIndexedPng(path);
  EXPECT_EQ(shot.width, 720);
  EXPECT_EQ(shot.height, 348);
}

TEST(ScreenshotFile, FailuresAreToldWithTheirCauseAndLeaveTheTargetAndTheExitStatus) {
  for (const FailingTarget& target : FailingTargets()) {
    SCOPED_TRACE(target.name);
    const std::string dir = ScratchDir();
    WriteFile(dir + "/pic.rgb", RgbFileBytes(720, 348, Noise));
    const std::string path = target.make(dir);
    const std::vector<std::string> before = Listing(dir);
    const RunResult run = RunWithScreenshotAt(dir, path);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, MenuTranscript());
    EXPECT_EQ(run.err, FailureLine(path, target.cause));
    target.check(path);
    EXPECT_EQ(Listing(dir), before);  // no temporary left behind
  }
}

TEST(ScreenshotFile, AFileGrowingPastItsLimitIsToldAsSuchAndLeavesNoTemporary) {
  // The file-size limit makes the write fail as a full disk does, with the
  // system's own reason rather than the PNG library's.
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(720, 348, Noise));
  RunOptions options;
  options.working_dir = dir;
  options.stdin_data = "pic.rgb\n1\n";
  options.env = {{"RETROVIEW_DISPLAY", "none"},
                 {"RETROVIEW_ADAPTER", std::nullopt},
                 {"RETROVIEW_MONITOR", std::nullopt},
                 {"RETROVIEW_SCREENSHOT", "shot.png"}};
  const RunResult run =
      RunProgram("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\"", RETROVIEW_BINARY}, options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, MenuTranscript());
  EXPECT_EQ(run.err, FailureLine("shot.png", "File too large"));
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"pic.rgb"});
}

TEST(ScreenshotFile, LinksAreWrittenThroughAndLongNamesWork) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(720, 348, Noise));
  WriteFile(dir + "/target.png", "older");
  ASSERT_EQ(symlink("target.png", (dir + "/link.png").c_str()), 0);
  ASSERT_EQ(symlink("new.png", (dir + "/dangling.png").c_str()), 0);
  const std::string longest = std::string(251, 'n') + ".png";  // the most a name may have
  for (const std::string name : {"link.png", "dangling.png", longest.c_str()}) {
    SCOPED_TRACE(name.substr(0, 20));
    const RunResult run = RunWithScreenshotAt(dir, dir + "/" + name);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
  }
  for (const char* link : {"link.png", "dangling.png"}) {
    struct stat info {};
    ASSERT_EQ(lstat((dir + "/" + link).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
  }
  ExpectValidScreenshot(dir + "/target.png");
  ExpectValidScreenshot(dir + "/new.png");
  ExpectValidScreenshot(dir + "/" + longest);
  EXPECT_EQ(Listing(dir).size(), 6u);  // the picture, two links, three screenshots: no temporary
}

TEST(ScreenshotFile, AFifoWithAReaderIsWrittenInPlace) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(720, 348, Noise));
  const std::string fifo = dir + "/pipe.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string received;
  // Opened for reading before the viewer runs, so that it finds a reader.
  const int reader_fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader_fd, 0);
  std::thread reader([reader_fd, &received] {
    // A FIFO that has had no writer yet does not wake poll; once the viewer
    // has written and closed it, poll says so and read gives 0.
    char buffer[65536];
    for (pollfd ready{reader_fd, POLLIN, 0}; poll(&ready, 1, 30000) > 0;) {
      const ssize_t n = read(reader_fd, buffer, sizeof buffer);
      if (n == 0) break;
      if (n > 0) received.append(buffer, static_cast<size_t>(n));
    }
    close(reader_fd);
  });
  const RunResult run = RunWithScreenshotAt(dir, fifo);
  reader.join();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  WriteFile(dir + "/received.png", received);
  ExpectValidScreenshot(dir + "/received.png");
  struct stat info {};
  ASSERT_EQ(stat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(ScreenshotFile, AFifoNoOneReadsDoesNotHoldUpTheSignalPath) {
  // The picture comes through a FIFO larger than a pipe holds, so once it is
  // fed the viewer is in graphics mode; the signal then writes the
  // screenshot, into a FIFO that no one reads.
  const std::string dir = ScratchDir();
  ASSERT_EQ(mkfifo((dir + "/pic.rgb").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir + "/shot.png").c_str(), 0600), 0);
  PtySession session = StartViewerOnPty(dir);
  PtySessionGuard guard{session};
  ASSERT_TRUE(ReadUntil(session, "Name des RGB-Files : "));
  Type(session, "pic.rgb\n");
  ASSERT_TRUE(ReadUntil(session, "Nr.: "));
  Type(session, "1");
  FeedThroughFifo(dir + "/pic.rgb", RgbFileBytes(100, 300, Solid(120, 120, 120)));
  ASSERT_EQ(kill(session.pid, SIGTERM), 0);
  ASSERT_TRUE(WaitForEnd(session));
  ASSERT_TRUE(WIFSIGNALED(session.wait_status)) << "status " << session.wait_status;
  EXPECT_EQ(WTERMSIG(session.wait_status), SIGTERM);
  EXPECT_NE(session.shown.find("retroview: cannot write the screenshot " + dir + "/shot.png: the FIFO has no reader"),
            std::string::npos)
      << session.shown;
}

TEST(ScreenshotFile, ControlCharactersInLinesOnStandardErrorAreEscaped) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(8, 8, Noise));
  const RunResult run =
      RunDialogue(dir, "pic.rgb\n1\n",
                  {{"RETROVIEW_ADAPTER", "\x1b[2J"}, {"RETROVIEW_SCREENSHOT", dir + "/no\x1b]0;x\a/shot.png"}});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, MenuTranscript());
  EXPECT_EQ(run.err, "retroview: RETROVIEW_ADAPTER=\\x1b[2J is not known (vga, ega, cga, hercules, none); using vga\n" +
                         FailureLine(dir + "/no\\x1b]0;x\\x07/shot.png", "No such file or directory"));
}

// A screenshot named as the picture shown, by any path to the same file,
// would leave nothing of the picture: it is not written, one line says why,
// and the dialogue and its exit status are those of a run that writes it
// elsewhere. The picture typed in and the one on standard input alike.
TEST(ScreenshotFile, OneThatIsThePictureShownIsNotWritten) {
  struct Case {
    const char* name;
    std::string script;    // "$0" the viewer
    std::string dialogue;  // on standard input, unless the script redirects it
    std::string shot;      // RETROVIEW_SCREENSHOT
    std::string picture;   // as the line names it
  };
  const std::vector<Case> cases = {
      {"the name typed", "exec \"$0\"", "pic.rgb\n1\n", "pic.rgb", "pic.rgb"},
      {"the name typed, the screenshot by another path", "exec \"$0\"", "pic.rgb\n1\n", "sub/../pic.rgb", "pic.rgb"},
      {"a link typed", "exec \"$0\"", "link.rgb\n1\n", "pic.rgb", "link.rgb"},
      {"a hard link typed", "exec \"$0\"", "hard.rgb\n1\n", "pic.rgb", "hard.rgb"},
      {"the screenshot a link to the picture", "exec \"$0\"", "pic.rgb\n1\n", "link.rgb", "pic.rgb"},
      {"standard input, read from the screenshot's file", "exec \"$0\" <console.bin", "", "console.bin",
       "(standard input)"},
  };
  const std::string picture = RgbFileBytes(720, 348, Noise);
  const std::string console = "\n1" + picture;  // the empty name: the picture follows the menu key
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = ScratchDir();
    WriteFile(dir + "/pic.rgb", picture);
    WriteFile(dir + "/console.bin", console);
    std::filesystem::create_directories(dir + "/sub");
    ASSERT_EQ(symlink("pic.rgb", (dir + "/link.rgb").c_str()), 0);
    ASSERT_EQ(link((dir + "/pic.rgb").c_str(), (dir + "/hard.rgb").c_str()), 0);
    const std::vector<std::string> before = Listing(dir);
    const auto run_with_shot_at = [&](const std::string& shot) {
      RunOptions options;
      options.working_dir = dir;
      options.stdin_data = c.dialogue;
      options.env = {{"RETROVIEW_DISPLAY", "none"},
                     {"RETROVIEW_ADAPTER", std::nullopt},
                     {"RETROVIEW_MONITOR", std::nullopt},
                     {"RETROVIEW_SCREENSHOT", shot}};
      return RunProgram("/bin/sh", {"-c", c.script, RETROVIEW_BINARY}, options);
    };
    const RunResult run = run_with_shot_at(c.shot);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "retroview: the screenshot " + c.shot +
                           " is not written: it would be written over the picture " + c.picture +
                           " (they are the same file)\n");
    EXPECT_EQ(ReadFile(dir + "/pic.rgb"), picture);
    EXPECT_EQ(ReadFile(dir + "/console.bin"), console);
    EXPECT_EQ(Listing(dir), before);
    const RunResult elsewhere = run_with_shot_at(dir + "/sub/shot.png");
    EXPECT_EQ(elsewhere.err, "");
    EXPECT_EQ(run.out, elsewhere.out);
    ExpectValidScreenshot(dir + "/sub/shot.png");
  }
}

}  // namespace
}  // namespace retroview::testing
