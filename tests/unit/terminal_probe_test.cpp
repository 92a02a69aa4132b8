// Asking the terminal what it can show: the answers read out of what
// terminals send back, and the asking itself on a pseudo-terminal answered
// as a sixel terminal, a kitty terminal and one that stays silent would.
#include "pc/host/terminal_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace retroview {
namespace {

struct AnswerCase {
  const char* terminal;
  std::string answers;
  bool sixel, kitty;
  int cell_width, cell_height;
  TerminalGraphics chosen;
};

TEST(TerminalProbe, ReadsTheAnswersOfEachKindOfTerminal) {
  const AnswerCase cases[] = {
      {"VT340 with sixel", "\x1b[?63;1;2;4;6;9;15;22c", true, false, 0, 0, TerminalGraphics::sixel},
      {"sixel and cell size", "\x1b[6;20;10t\x1b[4;480;800t\x1b[?62;4c", true, false, 10, 20, TerminalGraphics::sixel},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;c", false, true, 8, 16, TerminalGraphics::kitty},
      {"kitty and sixel: kitty's exact colours win", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c", true, true, 0, 0,
       TerminalGraphics::kitty},
      {"kitty query refused", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;22c", false, false, 0, 0,
       TerminalGraphics::none},
      // 14 is not 4: an attribute merely containing the digit is no sixel.
      {"plain VT220", "\x1b[?62;1;14;22c", false, false, 0, 0, TerminalGraphics::none},
      {"keys typed meanwhile", "q\x1b[?62;4cj", true, false, 0, 0, TerminalGraphics::sixel},
      {"nothing", "", false, false, 0, 0, TerminalGraphics::none},
      {"cut off", "\x1b[?62;4", false, false, 0, 0, TerminalGraphics::none},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.terminal);
    const TerminalAnswers found = ParseTerminalAnswers(c.answers);
    EXPECT_EQ(found.sixel, c.sixel);
    EXPECT_EQ(found.kitty, c.kitty);
    EXPECT_EQ(found.cell_width_px, c.cell_width);
    EXPECT_EQ(found.cell_height_px, c.cell_height);
    EXPECT_EQ(ChosenGraphics(found), c.chosen);
  }
}

TEST(TerminalProbe, CellSizeFallsBackToTheWindowOverItsCells) {
  const TerminalAnswers window_only = ParseTerminalAnswers("\x1b[4;480;800t\x1b[?62c");
  EXPECT_EQ(CellSizeOf(window_only, 80, 24).width_px, 10);
  EXPECT_EQ(CellSizeOf(window_only, 80, 24).height_px, 20);
  const TerminalAnswers both = ParseTerminalAnswers("\x1b[6;17;9t\x1b[4;480;800t\x1b[?62c");
  EXPECT_EQ(CellSizeOf(both, 80, 24).width_px, 9);
  EXPECT_EQ(CellSizeOf(both, 80, 24).height_px, 17);
  EXPECT_EQ(CellSizeOf(ParseTerminalAnswers("\x1b[?62c"), 80, 24).width_px, 0);
  EXPECT_EQ(CellSizeOf(window_only, 0, 0).width_px, 0);
}

// The largest sixel image, as xterm tells it; a refusal (status 3) or a
// missing size tells nothing.
TEST(TerminalProbe, TheLargestSixelImageIsReadFromItsAnswer) {
  const TerminalAnswers told = ParseTerminalAnswers("\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;22c");
  EXPECT_EQ(told.sixel_width_px, 1000);
  EXPECT_EQ(told.sixel_height_px, 1000);
  EXPECT_TRUE(told.device_attributes);
  for (const char* answer : {"\x1b[?2;3;0S\x1b[?63;4c", "\x1b[?2;0;640S\x1b[?63;4c", "\x1b[?1;0;256S\x1b[?63;4c"}) {
    SCOPED_TRACE(answer + 1);
    EXPECT_EQ(ParseTerminalAnswers(answer).sixel_width_px, 0);
  }
}

struct Pty {
  int master = -1, slave = -1;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
};

// Reads what the program asked until the device attributes query, then
// answers with `answer` (nothing: a terminal that does not answer at all).
std::string AnswerAsATerminal(int master, const std::string& answer) {
  std::string asked;
  while (asked.find("\x1b[c") == std::string::npos) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 5000) <= 0) break;
    char buffer[256];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    asked.append(buffer, static_cast<size_t>(n));
  }
  if (!answer.empty() && write(master, answer.data(), answer.size()) < 0) asked += "(answer not written)";
  return asked;
}

TEST(TerminalProbe, AsksOnATerminalAndGivesItsModesBack) {
  struct ProbeCase {
    const char* terminal;
    std::string answer;
    TerminalGraphics chosen;
  };
  const ProbeCase cases[] = {
      {"sixel", "\x1b[6;20;10t\x1b[?63;4;22c", TerminalGraphics::sixel},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", TerminalGraphics::kitty},
      {"silent", "", TerminalGraphics::none},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.terminal);
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    ASSERT_NE(before.c_lflag & ICANON, 0u);
    std::string asked;
    std::thread terminal([&] { asked = AnswerAsATerminal(pty.master, c.answer); });
    const auto start = std::chrono::steady_clock::now();
    // A silent terminal is waited for as long as the patience; an answering
    // one ends the wait with its answer, long before a patience this long.
    const auto patience = std::chrono::milliseconds(c.answer.empty() ? 300 : 20000);
    const TerminalAnswers found = ProbeTerminal(pty.slave, pty.slave, patience);
    const auto took = std::chrono::steady_clock::now() - start;
    terminal.join();
    EXPECT_EQ(asked, TerminalQueries());
    EXPECT_EQ(ChosenGraphics(found), c.chosen);
    if (!c.answer.empty()) {
      EXPECT_LT(took, patience);
    }
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  }
}

TEST(TerminalProbe, AsksNothingWhereThereIsNoTerminal) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const TerminalAnswers found = ProbeTerminal(pipe_fds[0], pipe_fds[1], std::chrono::milliseconds(300));
  EXPECT_FALSE(found.device_attributes);
  pollfd ready{pipe_fds[0], POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 0), 0);  // nothing was written
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
}  // namespace retroview
