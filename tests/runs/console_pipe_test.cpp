// Whole runs with the dialogue on a pipe: how lines end, how long names and
// long lines are cut, the end of input at the menu, and the picture read from
// standard input after the dialogue.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include <optional>
#include <string>

#include "support/child_start.h"
#include "support/patience.h"
#include "support/png_file.h"
#include "support/repeat.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"
#include "support/screen_compare.h"
#include "support/screen_rules.h"

namespace retroview::testing {
namespace {

std::array<uint8_t, 3> Ramp(int x, int y) {
  return {static_cast<uint8_t>(x * 25), static_cast<uint8_t>(y * 40), static_cast<uint8_t>(90 + x * y)};
}
// Ten columns: the picture's first byte is an LF.
constexpr int kWidth = 10, kHeight = 6;

// 65 characters in 126 bytes: cut at 65 bytes it would split an "ä".
const std::string kUmlautName = Repeat("\u00e4", 61) + ".rgb";
const std::string kLongName = std::string(61, 'n') + ".rgb";

struct PipeCase {
  const char* name;
  std::string file_name;  // where the picture is put; empty: it follows the dialogue on standard input
  std::string dialogue;
  const char* adapter;  // RETROVIEW_ADAPTER, nullptr: unset
  int screen_width, screen_height;
};

void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }

class PipeDialogue : public ::testing::TestWithParam<PipeCase> {};

TEST_P(PipeDialogue, OpensThePictureAndChoosesTheMode) {
  const PipeCase& c = GetParam();
  const std::string dir = ScratchDir();
  const std::string picture = RgbFileBytes(kWidth, kHeight, Ramp);
  std::string dialogue = c.dialogue;
  if (c.file_name.empty())
    dialogue += picture;
  else
    WriteFile(dir + "/" + c.file_name, picture);
  std::map<std::string, std::optional<std::string>> env;
  if (c.adapter != nullptr) env["RETROVIEW_ADAPTER"] = c.adapter;

  const RunResult run = RunDialogue(dir, dialogue, env);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, MenuTranscript());  // the picture opened: no message
  EXPECT_EQ(run.err, "");
  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  ASSERT_EQ(shot.width, c.screen_width);
  ASSERT_EQ(shot.height, c.screen_height);
  EXPECT_TRUE(ScreenMatches(
      shot, [](int x, int y) { return x < kWidth && y < kHeight && MonoLit(x, y, Ramp(x, y)) ? 1 : 0; }, dir));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PipeDialogue,
    ::testing::Values(
        // The LF of a CR LF belongs to the line, so the key is the "1".
        PipeCase{"CrLfEndsTheName", "grey.rgb", "grey.rgb\r\n1\n", nullptr, 720, 348},
        PipeCase{"LoneCrEndsTheName", "grey.rgb", "grey.rgb\r1\r", nullptr, 720, 348},
        // The name keeps 65 characters, not bytes.
        PipeCase{"LongUtf8NameCutAtCharacters", kUmlautName, kUmlautName + "\u00f6\u00fc\n1\n", nullptr, 720, 348},
        // A line far longer than is kept, past the input buffer too: its rest
        // is dropped up to its end and the next line read as typed.
        PipeCase{"RestOfLongLineDropped", kLongName, kLongName + Repeat("\u00fcx", 3000) + "\n1\n", nullptr, 720, 348},
        // The end of input at the menu detects the adapter (a CGA here).
        PipeCase{"EndOfInputAtTheMenuDetects", "grey.rgb", "grey.rgb\n", "cga", 640, 200},
        // The empty name reads the picture from the same input after the key;
        // an LF opening the picture is the picture's, whatever ended the name.
        PipeCase{"EmptyNameAfterCr", "", "\r1", nullptr, 720, 348},
        PipeCase{"EmptyNameAfterCrLf", "", "\r\n1", nullptr, 720, 348},
        PipeCase{"EmptyNameAfterLf", "", "\n1", nullptr, 720, 348}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace retroview::testing

namespace retroview::testing {
namespace {

// The viewer started with standard input closed, standard output a pipe
// read here; ends by itself or is killed after the patience.
struct ClosedInputRun {
  std::string out;
  int wait_status = 0;
  bool ended = false;
};

ClosedInputRun RunWithInputClosed(const std::string& dir) {
  std::vector<std::string> environment = ChildEnvironment({{"RETROVIEW_DISPLAY", "none"}});
  const std::vector<char*> envp = EnvironmentPointers(environment);
  int out_pipe[2];
  if (pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    DefaultSignalsInChild();
    close(0);
    dup2(out_pipe[1], 1);
    close(out_pipe[0]);
    close(out_pipe[1]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    char* const argv[] = {const_cast<char*>(RETROVIEW_BINARY), nullptr};
    execve(RETROVIEW_BINARY, argv, envp.data());
    _exit(127);
  }
  close(out_pipe[1]);
  ClosedInputRun run;
  run.ended = WaitUntil([&] { return waitpid(pid, &run.wait_status, WNOHANG) == pid; });
  if (!run.ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &run.wait_status, 0);
  }
  char buffer[4096];
  for (ssize_t n; (n = read(out_pipe[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<size_t>(n));
  close(out_pipe[0]);
  return run;
}

// A closed standard input is the end of input, as an empty one is: the
// dialogue runs to its end instead of waiting for ever on whatever took the
// descriptor.
TEST(ConsoleInput, AClosedInputIsTheEndOfInput) {
  const std::string dir = ScratchDir();
  const RunResult empty = RunDialogue(dir, "");
  const ClosedInputRun closed = RunWithInputClosed(dir);
  ASSERT_TRUE(closed.ended) << "the viewer still waited";
  ASSERT_TRUE(WIFEXITED(closed.wait_status));
  EXPECT_EQ(WEXITSTATUS(closed.wait_status), empty.exit_status);
  EXPECT_EQ(closed.out, empty.out);
}

}  // namespace
}  // namespace retroview::testing
