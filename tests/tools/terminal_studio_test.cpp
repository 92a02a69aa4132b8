// The studio in a terminal, run on a pseudo-terminal that answers as a sixel
// or a kitty terminal would: what it draws, decoded by a reader that is not
// ours, against the batch's screen of the same picture enlarged by the blocks
// worked out here; its keys; and the terminal given back on every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/external_reader.h"
#include "support/kitty_stream.h"
#include "support/png_file.h"
#include "support/pty_session.h"
#include "support/rgb_fixture.h"
#include "support/sixel_colors.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ClosePty;
using retroview::testing::IndexedPng;
using retroview::testing::PtySession;
using retroview::testing::PtySessionGuard;
using retroview::testing::ReadIndexedPng;
using retroview::testing::ReadPpmFrom;
using retroview::testing::ReadUntil;
using retroview::testing::Rgb;
using retroview::testing::RgbPicture;
using retroview::testing::ScratchDir;
using retroview::testing::SixelShows;
using retroview::testing::TerminalModes;
using retroview::testing::Type;
using retroview::testing::WaitForEnd;
using retroview::testing::WriteFile;

struct Blocks {
  int x = 1, y = 1;
};

// The largest blocks of whole terminal pixels within 3 % of 4:3 that fit
// `area_width` x `area_height`, by trying them all; {0, 0} where none do.
Blocks LargestFourByThree(int width, int height, int area_width, int area_height) {
  Blocks best{0, 0};
  for (int y = 1; y * height <= area_height; ++y)
    for (int x = 1; x * width <= area_width; ++x) {
      const double shape = double(width) * x / (double(height) * y);
      if (std::abs(shape - 4.0 / 3.0) > 0.03 * 4.0 / 3.0) continue;
      if (x * y > best.x * best.y) best = {x, y};
    }
  return best;
}

::testing::AssertionResult ShowsEnlarged(const RgbPicture& shown, const IndexedPng& screen, Blocks block, bool exact) {
  if (shown.width != screen.width * block.x || shown.height != screen.height * block.y)
    return ::testing::AssertionFailure() << "shown " << shown.width << "x" << shown.height << " for " << screen.width
                                         << "x" << screen.height << " in blocks of " << block.x << "x" << block.y;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      const Rgb want = screen.color_at(x / block.x, y / block.y), got = shown.at(x, y);
      for (int c = 0; c < 3; ++c)
        if (exact ? got[c] != want[c] : !SixelShows(got[c], want[c]))
          return ::testing::AssertionFailure()
                 << "pixel " << x << "," << y << " channel " << c << ": " << int{got[c]} << " for " << int{want[c]};
    }
  return ::testing::AssertionSuccess();
}

std::string PictureFile(const std::string& dir) {
  const std::vector<uint8_t> rgb = Pattern(160, 120, 40);
  const std::string path = dir + "/picture.ppm";
  WriteFile(path, "P6\n160 120\n255\n" + std::string(rgb.begin(), rgb.end()));
  return path;
}

// The batch's screen of the picture in the mode.
IndexedPng BatchScreen(const std::string& dir, const std::string& mode, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {"-m", mode, "-o", dir + "/batch." + mode + ".png"};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(dir + "/picture.ppm");
  const auto run = RunViewerArgs(dir, args);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  return ReadIndexedPng(dir + "/batch." + mode + ".png");
}

// The next sixel image the terminal is sent, decoded by libsixel.
RgbPicture NextSixelImage(PtySession& session, const std::string& dir) {
  const std::optional<std::string> before = ReadUntil(session, "\x1bP");
  if (!before) throw std::runtime_error("no sixel image came");
  const std::optional<std::string> image = ReadUntil(session, "\x1b\\");
  if (!image) throw std::runtime_error("the sixel image did not end");
  WriteFile(dir + "/shown.six", "\x1bP" + *image);
  return ReadPpmFrom("sh", {"-c", "sixel2png < '" + dir + "/shown.six' | pngtopnm"});
}

// Answers the studio's questions as the terminal would, once they are all sent.
void AnswerQueries(PtySession& session, const std::string& answers) {
  ASSERT_TRUE(ReadUntil(session, "\x1b[c")) << session.shown;
  Type(session, answers);
}

constexpr char kSixelAnswers[] = "\x1b[6;40;20t\x1b[?63;1;2;4;6;9;15;22c";

// A sixel terminal is asked next, on the studio's own screen, for the
// largest image it shows; `answer` ends with the device attributes.
void AnswerSixelSize(PtySession& session, const std::string& answer = "\x1b[?63;1;2;4;6;9;15;22c") {
  ASSERT_TRUE(ReadUntil(session, "\x1b[?2;1;0S\x1b[c")) << session.shown;
  Type(session, answer);
}

TEST(TerminalStudio, ASixelTerminalShowsEachModeInWholeBlocksAndIsGivenBack) {
  const std::string dir = ScratchDir();
  PictureFile(dir);
  const IndexedPng cga = BatchScreen(dir, "cga"), ega = BatchScreen(dir, "ega");
  // 100 x 40 cells of 20 x 40 pixels; the last line is the title's.
  const int area_width = 100 * 20, area_height = 39 * 40;
  PtySession session = retroview::testing::StartViewerWithArgumentsOnPty(dir, {"-m", "cga", "picture.ppm"}, 100, 40);
  PtySessionGuard guard{session};
  const termios before = TerminalModes(session);
  AnswerQueries(session, kSixelAnswers);
  AnswerSixelSize(session);

  const Blocks cga_blocks = LargestFourByThree(640, 200, area_width, area_height);
  EXPECT_EQ(cga_blocks.x, 3);
  EXPECT_EQ(cga_blocks.y, 7);
  EXPECT_TRUE(ShowsEnlarged(NextSixelImage(session, dir), cga, cga_blocks, false));
  EXPECT_TRUE(ReadUntil(session, "2 cga"));  // the title line names the mode
  EXPECT_EQ(TerminalModes(session).c_lflag & (ICANON | ECHO), 0u);

  Type(session, "3");
  EXPECT_TRUE(
      ShowsEnlarged(NextSixelImage(session, dir), ega, LargestFourByThree(640, 350, area_width, area_height), false));

  // The sheet fills the frame's area; Esc leaves it, q ends the studio.
  Type(session, "\t");
  const RgbPicture sheet = NextSixelImage(session, dir);
  EXPECT_EQ(sheet.width, area_width);
  EXPECT_EQ(sheet.height, area_height);
  Type(session, "\x1b");
  EXPECT_TRUE(
      ShowsEnlarged(NextSixelImage(session, dir), ega, LargestFourByThree(640, 350, area_width, area_height), false));
  Type(session, "q");
  ASSERT_TRUE(WaitForEnd(session));
  ASSERT_TRUE(WIFEXITED(session.wait_status));
  EXPECT_EQ(WEXITSTATUS(session.wait_status), 0);
  EXPECT_TRUE(session.shown.ends_with("\x1b[0m\x1b[?25h\x1b[?1049l"));
  const termios after = TerminalModes(session);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// A terminal that says how large a sixel image it shows gets none larger
// (xterm drops a larger one whole).
TEST(TerminalStudio, NoSixelImageIsLargerThanTheTerminalShows) {
  const std::string dir = ScratchDir();
  PictureFile(dir);
  const IndexedPng vga = BatchScreen(dir, "vga");
  PtySession session = retroview::testing::StartViewerWithArgumentsOnPty(dir, {"-m", "vga", "picture.ppm"}, 100, 40);
  PtySessionGuard guard{session};
  AnswerQueries(session, kSixelAnswers);
  AnswerSixelSize(session, "\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;22c");
  // 2000 x 1560 pixels would take blocks of 3 x 3; within 1000 x 1000 only 1 x 1.
  EXPECT_TRUE(ShowsEnlarged(NextSixelImage(session, dir), vga, LargestFourByThree(640, 480, 1000, 1000), false));
  Type(session, "q");
  EXPECT_TRUE(WaitForEnd(session));
}

// A terminal made smaller while the studio runs gets the screen again in
// the blocks that fit it now.
TEST(TerminalStudio, AResizedTerminalGetsTheScreenInTheBlocksThatFitItNow) {
  const std::string dir = ScratchDir();
  PictureFile(dir);
  const IndexedPng vga = BatchScreen(dir, "vga");
  PtySession session = retroview::testing::StartViewerWithArgumentsOnPty(dir, {"-m", "vga", "picture.ppm"}, 100, 40);
  PtySessionGuard guard{session};
  AnswerQueries(session, kSixelAnswers);
  AnswerSixelSize(session);
  EXPECT_TRUE(ShowsEnlarged(NextSixelImage(session, dir), vga, LargestFourByThree(640, 480, 100 * 20, 39 * 40), false));
  winsize smaller{};
  smaller.ws_col = 70;
  smaller.ws_row = 30;
  ASSERT_EQ(ioctl(session.master_fd, TIOCSWINSZ, &smaller), 0);
  const Blocks now = LargestFourByThree(640, 480, 70 * 20, 29 * 40);
  EXPECT_EQ(now.x, 2);
  EXPECT_TRUE(ShowsEnlarged(NextSixelImage(session, dir), vga, now, false));
  Type(session, "q");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 0);
}

// Ctrl+Z gives the terminal back to the shell until fg, which finds the
// studio's screen drawn again.
TEST(TerminalStudio, CtrlZGivesTheTerminalBackUntilTheStudioGoesOn) {
  const std::string dir = ScratchDir();
  PictureFile(dir);
  PtySession session = retroview::testing::StartShellOnPty(dir);
  PtySessionGuard guard{session};
  ASSERT_TRUE(ReadUntil(session, retroview::testing::kShellPrompt));
  Type(session, std::string(RETROVIEW_BINARY) + " -m cga picture.ppm\n");
  AnswerQueries(session, kSixelAnswers);
  AnswerSixelSize(session);
  const RgbPicture first = NextSixelImage(session, dir);
  Type(session, "\x1a");
  const std::optional<std::string> given_back = ReadUntil(session, "Stopped");
  ASSERT_TRUE(given_back);
  EXPECT_NE(given_back->find("\x1b[?25h\x1b[?1049l"), std::string::npos);
  ASSERT_TRUE(ReadUntil(session, retroview::testing::kShellPrompt));
  Type(session, "fg\n");
  ASSERT_TRUE(ReadUntil(session, "\x1b[?1049h"));
  const RgbPicture again = NextSixelImage(session, dir);
  EXPECT_EQ(again.width, first.width);
  EXPECT_EQ(again.height, first.height);
  EXPECT_TRUE(again.pixels == first.pixels);
  Type(session, "q");
  ASSERT_TRUE(ReadUntil(session, retroview::testing::kShellPrompt));
  Type(session, "exit\n");
  EXPECT_TRUE(WaitForEnd(session));
}

// The next kitty image the terminal is sent (after the escape that takes
// away the one before), decoded.
RgbPicture NextKittyImage(PtySession& session, const std::string& dir) {
  std::string stream;
  for (;;) {
    if (!ReadUntil(session, "\x1b_G")) throw std::runtime_error("no kitty image came");
    const std::optional<std::string> chunk = ReadUntil(session, "\x1b\\");
    if (!chunk) throw std::runtime_error("the kitty image did not end");
    if (chunk->starts_with("a=d")) continue;
    stream += "\x1b_G" + *chunk;
    if (chunk->find("m=0;") != std::string::npos) break;
  }
  return retroview::testing::KittyPicture(retroview::testing::KittyChunks(stream), dir);
}

TEST(TerminalStudio, AKittyTerminalShowsTheExactColoursAndASignalGivesTheTerminalBack) {
  const std::string dir = ScratchDir();
  PictureFile(dir);
  const IndexedPng vga = BatchScreen(dir, "vga");
  PtySession session = retroview::testing::StartViewerWithArgumentsOnPty(dir, {"-m", "vga", "picture.ppm"}, 100, 40);
  PtySessionGuard guard{session};
  AnswerQueries(session, "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;22c");
  // 800 x 624 pixels: VGA's 640 x 480 fits once, and is 4:3 as it is.
  EXPECT_TRUE(ShowsEnlarged(NextKittyImage(session, dir), vga, {1, 1}, true));
  kill(session.pid, SIGTERM);
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_TRUE(WIFSIGNALED(session.wait_status) && WTERMSIG(session.wait_status) == SIGTERM)
      << "status " << session.wait_status;
  EXPECT_NE(session.shown.find("\x1b_Ga=d,d=A,q=2\x1b\\\x1b[0m\x1b[?25h\x1b[?1049l"), std::string::npos);
  EXPECT_NE(TerminalModes(session).c_lflag & ICANON, 0u);
}

TEST(TerminalStudio, ATerminalThatDrawsNoPicturesIsLeftAlone) {
  const std::string dir = ScratchDir();
  PictureFile(dir);
  PtySession session = retroview::testing::StartViewerWithArgumentsOnPty(dir, {"picture.ppm"}, 80, 24,
                                                                         {{"RETROVIEW_SCREENSHOT", std::nullopt}});
  PtySessionGuard guard{session};
  AnswerQueries(session, "\x1b[?62;22c");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 1);
  EXPECT_NE(session.shown.find("no window can be opened"), std::string::npos) << session.shown;
  EXPECT_EQ(session.shown.find("\x1b[?1049h"), std::string::npos);
}

// The size of the next sixel image the terminal is sent, from its raster
// attributes ("1;1;W;H), without drawing it.
std::optional<std::pair<int, int>> NextSixelSize(PtySession& session) {
  if (!ReadUntil(session, "\x1bP0;1;0q\"1;1;")) return std::nullopt;
  const std::optional<std::string> size = ReadUntil(session, "#");
  if (!size) return std::nullopt;
  int width = 0, height = 0;
  if (std::sscanf(size->c_str(), "%d;%d", &width, &height) != 2) return std::nullopt;
  return std::make_pair(width, height);
}

// A terminal that answers with absurd sizes, or not at all, gets pictures
// no larger than a terminal can show, in time, and its modes back; q works
// while a picture is on its way, unread, and so do SIGINT, SIGTERM and an
// abort.
TEST(TerminalStudio, AHostileTerminalGetsBoundedPicturesAndItsModesBack) {
  struct Case {
    const char* what;
    int columns, rows;
    const char* answers;     // to the first questions
    const char* sixel_size;  // the answer to the sixel size question; nullptr: none
    int end_signal;          // 0: q
  };
  const Case cases[] = {
      {"cells of 5000 x 5000", 80, 24, "\x1b[6;5000;5000t\x1b[?63;4c", "\x1b[?63;4c", 0},
      {"cells of 999999 x 999999", 80, 24, "\x1b[6;999999;999999t\x1b[?63;4c", "\x1b[?63;4c", SIGTERM},
      {"a window of 999999 x 999999", 80, 24, "\x1b[4;999999;999999t\x1b[?63;4c", "\x1b[?63;4c", SIGABRT},
      {"a terminal of 65535 x 65535 cells", 65535, 65535, kSixelAnswers, "\x1b[?63;4c", 0},
      {"no answer to the size question", 100, 40, "\x1b[6;1000;1000t\x1b[?63;4c", nullptr, SIGINT},
      {"a size answer of 999999", 80, 24, "\x1b[6;1000;1000t\x1b[?63;4c", "\x1b[?2;0;999999;999999S\x1b[?63;4c", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = ScratchDir();
    PictureFile(dir);
    PtySession session =
        retroview::testing::StartViewerWithArgumentsOnPty(dir, {"-m", "vga", "picture.ppm"}, c.columns, c.rows);
    PtySessionGuard guard{session};
    const termios before = TerminalModes(session);
    AnswerQueries(session, c.answers);
    if (c.sixel_size != nullptr) AnswerSixelSize(session, c.sixel_size);
    const std::optional<std::pair<int, int>> size = NextSixelSize(session);
    ASSERT_TRUE(size) << session.shown.substr(0, 400);
    EXPECT_LE(size->first, 4096);
    EXPECT_LE(size->second, 4096);
    // The rest of the picture is left unread: the studio waits to send it.
    if (c.end_signal != 0)
      kill(session.pid, c.end_signal);
    else
      Type(session, "q");
    ASSERT_TRUE(WaitForEnd(session));
    if (c.end_signal != 0) {
      EXPECT_TRUE(WIFSIGNALED(session.wait_status) && WTERMSIG(session.wait_status) == c.end_signal)
          << session.wait_status;
    } else {
      EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 0) << session.wait_status;
    }
    EXPECT_TRUE(session.shown.ends_with("\x1b[0m\x1b[?25h\x1b[?1049l"))
        << session.shown.substr(session.shown.size() - 200);
    const termios after = TerminalModes(session);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
  }
}

// In a terminal too small for even one of a screen's rows a row, a kitty
// terminal gets the whole screen averaged down to the largest 4:3 that
// fits: 80 x 24 cells of 8 x 16 pixels leave 640 x 368, and 4:3 of 368 is
// 490.7, so Hercules' 720 x 348 rows fit once (464 x 348) and EGA's 350
// too (467 x 350), VGA's 480 not at all (491 x 368).
TEST(TerminalStudio, AKittyTerminalTooSmallGetsTheWholeScreenAt4To3) {
  const std::string dir = ScratchDir();
  PictureFile(dir);
  PtySession session =
      retroview::testing::StartViewerWithArgumentsOnPty(dir, {"-m", "hercules", "picture.ppm"}, 80, 24);
  PtySessionGuard guard{session};
  AnswerQueries(session, "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;22c");
  struct Shown {
    const char* key;
    int width, height;
  };
  for (const Shown& shown : {Shown{"", 464, 348}, Shown{"3", 467, 350}, Shown{"5", 491, 368}}) {
    SCOPED_TRACE(std::string("after '") + shown.key + "'");
    Type(session, shown.key);
    const RgbPicture picture = NextKittyImage(session, dir);
    EXPECT_EQ(picture.width, shown.width);
    EXPECT_EQ(picture.height, shown.height);
  }
  Type(session, "q");
  ASSERT_TRUE(WaitForEnd(session));
  EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 0);
}

// What the studio says while it holds the terminal shows on its last line,
// and reaches standard error (the terminal here) only once the terminal is
// given back: nothing is printed over the picture.
TEST(TerminalStudio, WhatItSaysComesOnceTheTerminalIsGivenBack) {
  const std::string dir = ScratchDir();
  PictureFile(dir);
  PtySession session = retroview::testing::StartViewerWithArgumentsOnPty(dir, {"-m", "vga", "picture.ppm"}, 100, 40);
  PtySessionGuard guard{session};
  AnswerQueries(session, kSixelAnswers);
  AnswerSixelSize(session);
  ASSERT_TRUE(NextSixelSize(session));
  Type(session, "s");
  // The status line, in reverse video, names the file and its size.
  ASSERT_TRUE(ReadUntil(session, "\x1b[7msaved ./picture.vga.png (640x480)")) << session.shown.substr(session.seen);
  Type(session, "q");
  ASSERT_TRUE(WaitForEnd(session));
  const size_t given_back = session.shown.rfind("\x1b[?1049l"), said = session.shown.find("retroview: saved");
  ASSERT_NE(said, std::string::npos);
  EXPECT_GT(said, given_back);
  EXPECT_TRUE(session.shown.ends_with("retroview: saved ./picture.vga.png (640x480)\r\n"))
      << session.shown.substr(session.shown.size() - 100);
}

// Asked for by name with no terminal to hold, the screens are written once,
// in the blocks that make each 4:3.
TEST(TerminalStudio, AskedForWithoutATerminalTheScreensAreWrittenAsSixel) {
  const std::string dir = ScratchDir();
  PictureFile(dir);
  struct Case {
    const char* mode;
    Blocks block;
  };
  for (const Case& c : {Case{"hercules", {2, 3}}, Case{"cga", {2, 5}}, Case{"ega", {3, 4}}, Case{"vga256", {5, 6}}}) {
    SCOPED_TRACE(c.mode);
    const IndexedPng screen = BatchScreen(dir, c.mode);
    const auto run = RunViewerArgs(dir, {"--terminal", "sixel", "-m", c.mode, "picture.ppm"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    WriteFile(dir + "/out.six", run.out);
    EXPECT_TRUE(ShowsEnlarged(ReadPpmFrom("sh", {"-c", "sixel2png < '" + dir + "/out.six' | pngtopnm"}), screen,
                              c.block, false));
  }
  const auto with_output = RunViewerArgs(dir, {"--terminal", "kitty", "-o", dir + "/x.png", "picture.ppm"});
  EXPECT_EQ(with_output.exit_status, 2);
}

}  // namespace
}  // namespace rgbconv_testing
