// Whole runs at a terminal (a pseudo-terminal): the screen clear, the menu
// key taken raw and unechoed, escape sequences read as the PC's extended
// keys, keys typed ahead kept, the terminal's modes given back on every way
// the run ends and while it is stopped, and the signals that end it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/fifo_feed.h"
#include "support/patience.h"
#include "support/png_file.h"
#include "support/pty_session.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace retroview::testing {
namespace {

constexpr std::string_view kPrompt = "Name des RGB-Files : ";
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";

// What the terminal shows of a text the program writes: each LF as CR LF.
std::string AsShown(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

// The menu as written after the prompt's line end, up to "Nr.: ".
std::string MenuUpToItsPrompt() {
  std::string menu = MenuTranscript().substr(kPrompt.size() + 1);
  return menu.substr(0, menu.size() - 2);
}

struct Dims {
  int width, height;
};
constexpr Dims kHercules{720, 348}, kCga{640, 200}, kEga{640, 350};

void ExpectScreenshotOf(const std::string& dir, Dims dims) {
  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  EXPECT_EQ(shot.width, dims.width);
  EXPECT_EQ(shot.height, dims.height);
}

// The modes the run found are the modes it left.
void ExpectModesGivenBack(const termios& before, const termios& after) {
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
  EXPECT_TRUE((after.c_lflag & ICANON) && (after.c_lflag & ECHO));
}

// Starts the run, answers the prompt and waits for the menu's "Nr.: ";
// gives the terminal's modes from before the run touched them.
termios AnswerPromptAndReachMenu(PtySession& session, const std::string& name) {
  const auto prompt = ReadUntil(session, kPrompt);
  EXPECT_EQ(prompt, std::string(kPrompt));
  const termios before = TerminalModes(session);
  Type(session, name + "\n");
  // The terminal echoes the name; the program ends the prompt's line, clears
  // the screen and shows the menu.
  const auto menu = ReadUntil(session, "Nr.: ");
  EXPECT_EQ(menu, name + "\r\n\r\n" + std::string(kClearScreen) + AsShown(MenuUpToItsPrompt()));
  return before;
}

std::string WriteSmallPicture(const std::string& dir) {
  WriteFile(dir + "/pic.rgb", RgbFileBytes(8, 8, Solid(200, 100, 50)));
  return "pic.rgb";
}

TEST(Terminal, MenuKeyIsTakenRawWithoutEchoAndTheTerminalGivenBack) {
  const std::string dir = ScratchDir();
  PtySession session = StartViewerOnPty(dir);
  PtySessionGuard guard{session};
  const termios before = AnswerPromptAndReachMenu(session, "missing.rgb");

  // While the menu waits: one key at a time without echo, Ctrl+C still a
  // signal; nothing else changed.
  const termios raw = TerminalModes(session);
  EXPECT_EQ(raw.c_lflag, before.c_lflag & ~static_cast<tcflag_t>(ICANON | ECHO));
  EXPECT_TRUE(raw.c_lflag & ISIG);
  EXPECT_EQ(raw.c_iflag, before.c_iflag);
  EXPECT_EQ(raw.c_cc[VMIN], 1);

  Type(session, "1");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.shown.substr(session.seen),
            AsShown("\n\nDas File missing.rgb existiert nicht oder kann nicht geladen werden !\n"));
  ASSERT_TRUE(WIFEXITED(session.wait_status));
  EXPECT_EQ(WEXITSTATUS(session.wait_status), 0);
  ExpectModesGivenBack(before, TerminalModes(session));
}

TEST(Terminal, KeysTypedAheadStayPending) {
  // The menu key and the final Enter in one go, typed either at the prompt
  // together with the name (switching to the key mode keeps what waits in
  // the terminal) or once the menu shows (the Enter read with the key stays
  // for the final wait): the run finishes with no more input.
  const std::string dir = ScratchDir();
  const std::string name = WriteSmallPicture(dir);
  for (const bool at_the_prompt : {true, false}) {
    SCOPED_TRACE(at_the_prompt ? "typed at the prompt" : "typed at the menu");
    std::filesystem::remove(dir + "/shot.png");
    PtySession session = StartViewerOnPty(dir);
    PtySessionGuard guard{session};
    termios before{};
    if (at_the_prompt) {
      ASSERT_TRUE(ReadUntil(session, kPrompt));
      before = TerminalModes(session);
      Type(session, name + "\n1\n");
    } else {
      before = AnswerPromptAndReachMenu(session, name);
      Type(session, "1\n");
    }
    ASSERT_TRUE(WaitForEnd(session));
    ASSERT_TRUE(WIFEXITED(session.wait_status));
    EXPECT_EQ(WEXITSTATUS(session.wait_status), 0);
    ExpectScreenshotOf(dir, kHercules);
    ExpectModesGivenBack(before, TerminalModes(session));
  }
}

struct KeyCase {
  const char* name;
  std::string keys;  // what the terminal sends for the key
  Dims screen;       // entry 1 Hercules, entry 2 CGA, detection EGA
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyAtTheMenu : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyAtTheMenu, ChoosesItsModeAndTheRunWaitsForEnter) {
  const KeyCase& c = GetParam();
  const std::string dir = ScratchDir();
  const std::string name = WriteSmallPicture(dir);
  PtySession session = StartViewerOnPty(dir, {{"RETROVIEW_ADAPTER", "ega"}});
  PtySessionGuard guard{session};
  const termios before = AnswerPromptAndReachMenu(session, name);
  Type(session, c.keys);
  // Nothing of the key is echoed: only the menu's two line ends follow.
  EXPECT_EQ(ReadUntil(session, "\r\n\r\n"), "\r\n\r\n");
  // The picture is shown and the run waits; Enter, echoed again, ends it.
  Type(session, "\n");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.shown.substr(session.seen), "\r\n");
  ASSERT_TRUE(WIFEXITED(session.wait_status));
  EXPECT_EQ(WEXITSTATUS(session.wait_status), 0);
  ExpectScreenshotOf(dir, c.screen);
  ExpectModesGivenBack(before, TerminalModes(session));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyAtTheMenu,
                         ::testing::Values(KeyCase{"Digit1", "1", kHercules}, KeyCase{"F1Xterm", "\x1bOP", kEga},
                                           KeyCase{"F1LinuxConsole", "\x1b[[A", kEga}, KeyCase{"F10", "\x1b[21~", kEga},
                                           KeyCase{"CtrlCursorUp", "\x1b[1;5A", kEga},
                                           KeyCase{"AltN", "\x1bn", kHercules}, KeyCase{"AltM", "\x1bm", kCga},
                                           // Alt with a digit is not the digit's entry.
                                           KeyCase{"AltDigit1",
                                                   "\x1b"
                                                   "1",
                                                   kEga},
                                           KeyCase{"UnknownSequence", "\x1b[99~", kEga},
                                           KeyCase{"LoneEscape", "\x1b", kEga},
                                           // Ctrl+Space sends NUL: one key press, not the first half of one.
                                           KeyCase{"CtrlSpace", std::string(1, '\0'), kEga}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Terminal, RunTimeErrorGivesTheTerminalBack) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/short.rgb", RgbFileBytes(4, 3, Solid(9, 9, 9), 2));
  PtySession session = StartViewerOnPty(dir);
  PtySessionGuard guard{session};
  const termios before = AnswerPromptAndReachMenu(session, "short.rgb");
  Type(session, "1");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_EQ(session.shown.substr(session.seen, 25), "\r\n\r\nRuntime error 100 at ");
  ASSERT_TRUE(WIFEXITED(session.wait_status));
  EXPECT_EQ(WEXITSTATUS(session.wait_status), 100);
  ExpectModesGivenBack(before, TerminalModes(session));
}

// Writes the whole picture into a FIFO the viewer reads it from. It holds
// more than a pipe takes at once, so when the write is done the viewer has
// read past the header: it is in its graphics mode.
// At the menu; with the picture named a FIFO that no one writes yet, just
// after the key; or at the final wait, the picture shown.
enum class Where { menu, waiting_for_a_writer, final_wait };
enum class How { kill, ctrl_c, hang_up };  // hang_up: the terminal closed, as its window is

struct SignalCase {
  const char* name;
  int signal_number;
  How how;
  Where where;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalEndsTheRun : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalEndsTheRun, TerminalGivenBackScreenshotWrittenAndDiesOfIt) {
  const SignalCase& c = GetParam();
  const std::string dir = ScratchDir();
  const std::string fifo = dir + "/pipe.rgb";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  PtySession session = StartViewerOnPty(dir);
  PtySessionGuard guard{session};
  const termios before = AnswerPromptAndReachMenu(session, "pipe.rgb");
  if (c.where != Where::menu) {
    Type(session, "1");
    ASSERT_TRUE(ReadUntil(session, "\r\n\r\n"));
  }
  if (c.where == Where::final_wait) FeedThroughFifo(fifo, RgbFileBytes(100, 300, Solid(120, 120, 120)));
  switch (c.how) {
    case How::kill:
      ASSERT_EQ(kill(session.pid, c.signal_number), 0);
      break;
    case How::ctrl_c:
      Type(session, "\x03");
      break;
    case How::hang_up:
      HangUp(session);
      break;
  }
  ASSERT_TRUE(WaitForEnd(session));
  // A closed terminal is the hang-up signal and the end of input at once.
  // The signal counts: a wait takes it before the input, and one that came
  // while the end of input ended the run still ends it as the signal does.
  ASSERT_TRUE(WIFSIGNALED(session.wait_status)) << "status " << session.wait_status;
  EXPECT_EQ(WTERMSIG(session.wait_status), c.signal_number);
  if (c.how != How::hang_up) ExpectModesGivenBack(before, TerminalModes(session));
  if (c.where == Where::menu)
    EXPECT_FALSE(std::filesystem::exists(dir + "/shot.png"));  // still in text mode
  else
    ExpectScreenshotOf(dir, kHercules);  // the picture waits in graphics mode for its bytes
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndsTheRun,
                         ::testing::Values(SignalCase{"SigtermAtTheMenu", SIGTERM, How::kill, Where::menu},
                                           SignalCase{"CtrlCAtTheMenu", SIGINT, How::ctrl_c, Where::menu},
                                           SignalCase{"SighupAtTheMenu", SIGHUP, How::kill, Where::menu},
                                           SignalCase{"CtrlCWhileThePictureWaitsForAWriter", SIGINT, How::ctrl_c,
                                                      Where::waiting_for_a_writer},
                                           SignalCase{"SigtermWhileThePictureWaitsForAWriter", SIGTERM, How::kill,
                                                      Where::waiting_for_a_writer},
                                           SignalCase{"SigtermInGraphics", SIGTERM, How::kill, Where::final_wait},
                                           SignalCase{"CtrlCInGraphics", SIGINT, How::ctrl_c, Where::final_wait},
                                           SignalCase{"TerminalClosedInGraphics", SIGHUP, How::hang_up,
                                                      Where::final_wait}),
                         [](const auto& test) { return std::string(test.param.name); });

// Ctrl+\ quits at once, as it always did (the process dies of SIGQUIT, its
// core dumped where the system keeps cores), but the terminal is given back
// first; nothing else is put away, so no screenshot is written even in
// graphics.
TEST(Terminal, CtrlBackslashGivesTheTerminalBackAndQuits) {
  for (const bool in_graphics : {false, true}) {
    SCOPED_TRACE(in_graphics ? "in graphics" : "at the menu");
    const std::string dir = ScratchDir();
    PtySession session = StartViewerOnPty(dir);
    PtySessionGuard guard{session};
    WriteFile(dir + "/pic.rgb", RgbFileBytes(100, 30, Solid(120, 120, 120)));
    const termios before = AnswerPromptAndReachMenu(session, "pic.rgb");
    if (in_graphics) {
      Type(session, "1");
      ASSERT_TRUE(ReadUntil(session, "\r\n\r\n"));
    }
    Type(session, "\x1c");
    ASSERT_TRUE(WaitForEnd(session));
    ASSERT_TRUE(WIFSIGNALED(session.wait_status)) << "status " << session.wait_status;
    EXPECT_EQ(WTERMSIG(session.wait_status), SIGQUIT);
    ExpectModesGivenBack(before, TerminalModes(session));
    EXPECT_FALSE(std::filesystem::exists(dir + "/shot.png"));
  }
}

TEST(Terminal, CtrlZStopsTheRunAndFgTakesUpTheMenuKeyAgain) {
  // The shell puts its own modes on the terminal while the viewer is
  // stopped and leaves them there on fg: the viewer must take up its key
  // mode again, or the menu key would wait for Enter and be echoed.
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs /bin/bash for job control";
  const std::string dir = ScratchDir();
  PtySession session = StartShellOnPty(dir);
  PtySessionGuard guard{session};
  ASSERT_TRUE(ReadUntil(session, kShellPrompt));
  Type(session, std::string(RETROVIEW_BINARY) + "\n");
  ASSERT_TRUE(ReadUntil(session, kPrompt));
  Type(session, "missing.rgb\n");
  ASSERT_TRUE(ReadUntil(session, "Nr.: "));
  Type(session, "\x1a");
  ASSERT_TRUE(ReadUntil(session, "Stopped"));
  ASSERT_TRUE(ReadUntil(session, kShellPrompt));
  Type(session, "fg\n");
  // The shell names the job once it has read its line, then continues it.
  ASSERT_TRUE(ReadUntil(session, std::string(RETROVIEW_BINARY) + "\r\n"));
  EXPECT_TRUE(WaitUntil([&] { return !(TerminalModes(session).c_lflag & ICANON); })) << "key mode not taken up again";
  Type(session, "1");
  EXPECT_EQ(ReadUntil(session, "!\r\n"),
            AsShown("\n\nDas File missing.rgb existiert nicht oder kann nicht geladen werden !\n"));
  ASSERT_TRUE(ReadUntil(session, kShellPrompt));
  Type(session, "exit\n");
  EXPECT_TRUE(WaitForEnd(session));
}

TEST(Terminal, SignalSentBeforeAKeyEndsTheRunBeforeTheKeyIsTaken) {
  const std::string dir = ScratchDir();
  PtySession session = StartViewerOnPty(dir);
  PtySessionGuard guard{session};
  const termios before = AnswerPromptAndReachMenu(session, "missing.rgb");
  ASSERT_EQ(kill(session.pid, SIGTERM), 0);
  Type(session, "1");
  ASSERT_TRUE(WaitForEnd(session));
  ASSERT_TRUE(WIFSIGNALED(session.wait_status)) << "status " << session.wait_status;
  EXPECT_EQ(WTERMSIG(session.wait_status), SIGTERM);
  // The key was never taken: the run did not go on to open the file. (The
  // terminal itself may echo the "1" once the viewer has given it back.)
  EXPECT_EQ(session.shown.find("Das File", session.seen), std::string::npos) << session.shown.substr(session.seen);
  ExpectModesGivenBack(before, TerminalModes(session));
}

TEST(Terminal, SignalsTheCallerIgnoresStayIgnored) {
  // As under nohup, or a script's background job: hang-up and Ctrl+C were
  // set to be ignored before the viewer started, and do not end its run.
  const std::string dir = ScratchDir();
  PtySession session = StartViewerOnPty(dir, {}, {SIGHUP, SIGINT});
  PtySessionGuard guard{session};
  const termios before = AnswerPromptAndReachMenu(session, "missing.rgb");
  // Sent before the key, so the viewer has them before it has the key.
  ASSERT_EQ(kill(session.pid, SIGHUP), 0);
  Type(session, "\x03");
  Type(session, "1");
  ASSERT_TRUE(WaitForEnd(session));
  ASSERT_TRUE(WIFEXITED(session.wait_status)) << "status " << session.wait_status;
  EXPECT_EQ(WEXITSTATUS(session.wait_status), 0);
  EXPECT_EQ(session.shown.substr(session.seen),
            AsShown("\n\nDas File missing.rgb existiert nicht oder kann nicht geladen werden !\n"));
  ExpectModesGivenBack(before, TerminalModes(session));
}

}  // namespace
}  // namespace retroview::testing
