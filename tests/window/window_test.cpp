// The monitor window under a private Xvfb, seen from outside as a user sees
// it: the title, the 4:3 picture with its letterbox, and every screen pixel's
// colour at its centre compared with the screenshot of the same dialogue run
// without a window (which the run with the window must write too); and the
// ways the final wait is answered.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>

#include "crt/crt_picture.h"
#include "format/modes.h"
#include "format/screens.h"
#include "support/patience.h"
#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"
#include "window/screen_in_window.h"
#include "window/viewer_process.h"
#include "window/x_display.h"

namespace retroview::testing {
namespace {

constexpr int kDesktopWidth = 1280, kDesktopHeight = 1024;

// A picture as large as the screen: a white frame two pixels wide (so the
// picture's edges can be found in the window), colour ramps, and squares of
// one-pixel checks that only crisp scaling keeps.
std::array<uint8_t, 3> TestCardPixel(int x, int y, int width, int height) {
  if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) return {255, 255, 255};
  if ((x / 24 + y / 24) % 3 == 0)
    return (x + y) % 2 == 0 ? std::array<uint8_t, 3>{255, 255, 255} : std::array<uint8_t, 3>{0, 0, 0};
  return {static_cast<uint8_t>(x * 255 / width), static_cast<uint8_t>(y * 255 / height),
          static_cast<uint8_t>((x / 8 + y / 8) % 2 == 0 ? 230 : 20)};
}

std::string TestCard(int width, int height) {
  return RgbFileBytes(static_cast<int16_t>(width), static_cast<int16_t>(height),
                      [=](int x, int y) { return TestCardPixel(x, y, width, height); });
}

// The smallest rectangle holding every pixel that is not black.
Rect LitBounds(const Capture& capture) {
  int left = capture.width, top = capture.height, right = -1, bottom = -1;
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      if (capture.at(x, y) == kBlack) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The picture is the largest 4:3 rectangle the window holds, centred, and the
// rest is black.
::testing::AssertionResult IsLetterboxed43(const Capture& capture) {
  const Rect p = LitBounds(capture);
  std::ostringstream where;
  where << "picture " << p.width << "x" << p.height << " at " << p.x << "," << p.y << " in a " << capture.width << "x"
        << capture.height << " window";
  if (std::abs(3 * p.width - 4 * p.height) > 2) return ::testing::AssertionFailure() << "not 4:3: " << where.str();
  if (p.width != capture.width && p.height != capture.height)
    return ::testing::AssertionFailure() << "fills neither side: " << where.str();
  const int left = p.x, right = capture.width - p.x - p.width;
  const int top = p.y, bottom = capture.height - p.y - p.height;
  if (std::abs(left - right) > 1 || std::abs(top - bottom) > 1)
    return ::testing::AssertionFailure() << "not centred: " << where.str();
  return ::testing::AssertionSuccess();
}

// The screen of a run, and what it wrote: the same picture and dialogue run
// without a window give the screen the window must show.
struct PlainRun {
  std::string out;
  IndexedPng shot;
};

class WindowTest : public ::testing::Test {
 protected:
  VirtualDisplay display{kDesktopWidth, kDesktopHeight};
  std::string dir = ScratchDir();

  // The viewer at this desktop: the window is the default, a screenshot is
  // written to shot.png.
  std::map<std::string, std::optional<std::string>> DesktopEnvironment(const char* monitor = nullptr) const {
    std::map<std::string, std::optional<std::string>> environment = display.ClientEnvironment();
    if (monitor != nullptr) environment["RETROVIEW_MONITOR"] = monitor;
    environment["RETROVIEW_SCREENSHOT"] = dir + "/shot.png";
    return environment;
  }

  // The same picture file and dialogue without a window.
  PlainRun RunWithoutWindow(const std::string& picture_bytes, const std::string& dialogue) {
    const std::string plain = dir + "/plain";
    std::filesystem::create_directories(plain);
    WriteFile(plain + "/pic.rgb", picture_bytes);
    PlainRun run;
    run.out = RunDialogue(plain, dialogue).out;
    run.shot = ReadIndexedPng(plain + "/shot.png");
    return run;
  }

  std::string AwaitWindow(ViewerProcess& viewer) { return AwaitViewerWindow(display, viewer); }

  // Looks at the window until it is `width` x `height`, letterboxed 4:3, and
  // shows the screen (up to `rows_drawn`), or the patience is used up; in the
  // end every one of those must hold. `picture`: where the screen is, when the
  // test card's frame cannot show it yet. A failing look is written beside
  // the test's files.
  Capture ExpectScreenShown(const std::string& window, int width, int height, const IndexedPng& shot,
                            const MonitorColor& monitor, const std::string& label,
                            int rows_drawn = std::numeric_limits<int>::max(),
                            std::optional<Rect> picture = std::nullopt) {
    auto mismatch = [&](const Capture& c) -> std::string {
      if (c.width != width || c.height != height)
        return "window " + std::to_string(c.width) + "x" + std::to_string(c.height);
      if (!picture) {
        if (const auto letterbox = IsLetterboxed43(c); !letterbox) return letterbox.message();
      }
      return ScreenMismatch(c, picture.value_or(LitBounds(c)), ShownColors(shot, monitor, rows_drawn));
    };
    Capture capture;
    std::string wrong;
    WaitUntil([&] {
      const std::optional<Capture> look = TryCaptureWindow(display, window, wrong);
      if (!look) return false;
      capture = *look;
      wrong = mismatch(capture);
      return wrong.empty();
    });
    if (!wrong.empty()) {
      const std::string png = dir + "/" + label + ".png";
      WritePng(png, capture);
      ADD_FAILURE() << label << ": " << wrong << "; window written to " << png;
    }
    return capture;
  }

  // The server takes a window away once its client has gone, which may be a
  // moment after the viewer's end.
  bool WindowGone() {
    return WaitUntil([&] { return !FindWindow(display, "retroview").has_value(); });
  }

  // The screenshot of the run with a window is the one without.
  void ExpectSameScreen(const IndexedPng& plain) {
    const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
    EXPECT_EQ(shot.width, plain.width);
    EXPECT_EQ(shot.height, plain.height);
    EXPECT_EQ(shot.palette, plain.palette);
    EXPECT_TRUE(shot.pixels == plain.pixels);
  }

  // Once the wait is answered the run ends as it does without a window: exit
  // status 0, the same transcript and screenshot, nothing on standard error;
  // and the window is gone.
  void ExpectAnsweredEnd(ViewerProcess& viewer, const PlainRun& plain) {
    const ViewerEnd end = viewer.Wait(kPatienceMs);
    EXPECT_EQ(end.exit_status, 0) << viewer.Err();
    EXPECT_TRUE(WindowGone());
    EXPECT_EQ(viewer.Err(), "");
    EXPECT_EQ(viewer.Out(), plain.out);
    ExpectSameScreen(plain.shot);
  }

  // The test card of the screen of menu key `key`, shown in the window from
  // a dialogue whose input has ended (so only the window answers the wait).
  struct Shown {
    PlainRun plain;
    std::unique_ptr<ViewerProcess> viewer;
    std::string window;  // "" if none appeared (a failure is added)
  };
  Shown ShowTestCard(char key, const std::map<std::string, std::optional<std::string>>& environment) {
    const ScreenFacts& screen = FactsOf(ModeOfKey(key)->screen);
    const std::string picture = TestCard(screen.width_px, screen.height_px);
    WriteFile(dir + "/pic.rgb", picture);
    const std::string dialogue = std::string("pic.rgb\n") + key;
    Shown shown{RunWithoutWindow(picture, dialogue), std::make_unique<ViewerProcess>(dir, environment), ""};
    shown.viewer->Type(dialogue);
    shown.viewer->EndInput();
    shown.window = AwaitWindow(*shown.viewer);
    return shown;
  }
};

struct ModeCase {
  const char* name;
  char key;
  int width, height;
  const char* title;    // the mode as the window's title names it
  const char* monitor;  // RETROVIEW_MONITOR, nullptr: unset
  uint32_t lit;         // what the two-colour modes' lit colour looks like; 0: not a two-colour mode
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ShownScreen : public WindowTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ShownScreen, IsTheAdaptersScreenAt43WithCrispPixels) {
  const ModeCase& c = GetParam();
  const std::string picture = TestCard(c.width, c.height);
  WriteFile(dir + "/pic.rgb", picture);
  const std::string dialogue = std::string("pic.rgb\n") + c.key;
  const PlainRun plain = RunWithoutWindow(picture, dialogue);
  ASSERT_EQ(plain.shot.width, c.width);
  ASSERT_EQ(plain.shot.height, c.height);
  if (c.lit != 0) {
    ASSERT_EQ(plain.shot.palette.size(), 2u);
    ASSERT_EQ(Packed(plain.shot.palette[1]), kWhite);
  }
  const MonitorColor monitor = c.lit != 0 ? Phosphor(c.lit) : Untinted();

  ViewerProcess viewer(dir, DesktopEnvironment(c.monitor));
  viewer.Type(dialogue);
  viewer.EndInput();  // a piped dialogue: its end must not end the wait
  const std::string window = AwaitWindow(viewer);
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(WindowTitle(display, window), std::string("retroview \u2014 ") + c.title + " \u2014 pic.rgb");
  // The default size fits this desktop; then, moved to the corner so that
  // all of it stays on the desktop, a wide and a tall window, each
  // letterboxed.
  ExpectScreenShown(window, 960, 720, plain.shot, monitor, "window_960x720");
  MoveWindow(display, window, 0, 0);
  for (const auto& [width, height] : {std::pair{1200, 700}, std::pair{1000, 1000}}) {
    ResizeWindow(display, window, width, height);
    ExpectScreenShown(window, width, height, plain.shot, monitor,
                      "window_" + std::to_string(width) + "x" + std::to_string(height));
  }
  EXPECT_TRUE(viewer.Running()) << "the end of the piped dialogue ended the wait";

  PressKey(display, window, "Return");
  ExpectAnsweredEnd(viewer, plain);
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, ShownScreen,
    ::testing::Values(ModeCase{"hercules", '1', 720, 348, "Hercules 720x348, 2 colours", nullptr, kWhite},
                      ModeCase{"hercules_amber", '1', 720, 348, "Hercules 720x348, 2 colours", "amber", 0xFFB000},
                      ModeCase{"cga_green", '2', 640, 200, "CGA 640x200, 2 colours", "green", 0x33FF33},
                      ModeCase{"ega_popular", '3', 640, 350, "EGA 640x350, 16 colours", nullptr, 0},
                      ModeCase{"ega_stripes", '4', 640, 350, "EGA 640x350, 16 colours", "amber", 0},
                      ModeCase{"vga_popular", '5', 640, 480, "VGA 640x480, 16 colours", nullptr, 0},
                      ModeCase{"vga_stripes", '6', 640, 480, "VGA 640x480, 16 colours", nullptr, 0},
                      ModeCase{"vga_256", '7', 320, 200, "VGA 320x200, 256 colours", "green", 0}),
    [](const ::testing::TestParamInfo<ModeCase>& case_info) { return std::string(case_info.param.name); });

// Besides Enter in the window: closing it, and Enter at the console, answer
// the final wait the same way.
enum class Answer { close_window, console_enter };

const char* AnswerName(Answer answer) { return answer == Answer::close_window ? "close_window" : "console_enter"; }
void PrintTo(Answer answer, std::ostream* os) { *os << AnswerName(answer); }

class FinalWait : public WindowTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(FinalWait, IsAnsweredAndTheWindowCloses) {
  const std::string picture = TestCard(640, 200);
  WriteFile(dir + "/pic.rgb", picture);
  const std::string dialogue = "pic.rgb\n2";
  const PlainRun plain = RunWithoutWindow(picture, dialogue);
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type(dialogue);
  if (GetParam() == Answer::close_window) viewer.EndInput();
  const std::string window = AwaitWindow(viewer);
  ASSERT_FALSE(window.empty());
  ExpectScreenShown(window, 960, 720, plain.shot, Untinted(), "window");
  // Drawing anew at another size, the run is going round its wait with the
  // input's state (ended, where the window is to answer) there to see: that
  // it still runs then shows that the wait does not end by itself.
  ResizeWindow(display, window, 800, 600);
  ExpectScreenShown(window, 800, 600, plain.shot, Untinted(), "resized");
  ASSERT_TRUE(viewer.Running()) << "the wait ended by itself";
  if (GetParam() == Answer::close_window) {
    RequestClose(display, window);
  } else {
    viewer.Type("\n");
  }
  ExpectAnsweredEnd(viewer, plain);
}

INSTANTIATE_TEST_SUITE_P(Answers, FinalWait, ::testing::Values(Answer::close_window, Answer::console_enter),
                         [](const ::testing::TestParamInfo<Answer>& case_info) {
                           return std::string(AnswerName(case_info.param));
                         });

// A picture that arrives slowly (a pipe) shows while it is drawn: the rows
// read so far, the rest still black; then the whole.
TEST_F(WindowTest, ShowsThePictureWhileItIsDrawn) {
  constexpr int kWidth = 640, kHeight = 480, kFirstRows = 240;
  const std::string bytes = TestCard(kWidth, kHeight);
  const std::string dialogue = "pic.rgb\n6";
  const PlainRun plain = RunWithoutWindow(bytes, dialogue);
  const std::string fifo = dir + "/pic.rgb";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type(dialogue);
  viewer.EndInput();
  // The viewer opens the pipe after the menu; open it for writing once it has.
  int feed = -1;
  WaitUntil([&] {
    feed = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return feed >= 0 || !viewer.Running();
  });
  ASSERT_GE(feed, 0) << viewer.Err();
  fcntl(feed, F_SETFL, 0);
  auto send = [&](size_t from, size_t to) {
    while (from < to) {
      const ssize_t n = write(feed, bytes.data() + from, to - from);
      if (n <= 0) break;
      from += static_cast<size_t>(n);
    }
  };
  const size_t first_part = 4 + size_t{3} * kWidth * kFirstRows;
  send(0, first_part);
  const std::string window = AwaitWindow(viewer);
  ASSERT_FALSE(window.empty());
  // Half drawn, the picture has no bottom edge to find it by; a 4:3 window
  // holds it whole.
  ExpectScreenShown(window, 960, 720, plain.shot, Untinted(), "half_drawn", kFirstRows, Rect{0, 0, 960, 720});
  send(first_part, bytes.size());
  close(feed);
  ExpectScreenShown(window, 960, 720, plain.shot, Untinted(), "whole");
  PressKey(display, window, "Return");
  ExpectAnsweredEnd(viewer, plain);
}

// Covered and uncovered again (no backing store on this display), the
// window draws the picture anew.
TEST_F(WindowTest, RedrawsWhatWasCovered) {
  const Shown shown = ShowTestCard('6', DesktopEnvironment());
  ASSERT_FALSE(shown.window.empty());
  ExpectScreenShown(shown.window, 960, 720, shown.plain.shot, Untinted(), "before");
  CoverForAMoment(display, shown.window);
  ExpectScreenShown(shown.window, 960, 720, shown.plain.shot, Untinted(), "uncovered");
  PressKey(display, shown.window, "Return");
  ExpectAnsweredEnd(*shown.viewer, shown.plain);
}

// The picture read from standard input (the empty name), after the dialogue
// on the same stream: the title says so, and the stream's end leaves the
// picture up.
TEST_F(WindowTest, PictureFromStandardInput) {
  const std::string dialogue = "\n6" + TestCard(640, 480);
  const PlainRun plain = RunWithoutWindow("", dialogue);
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type(dialogue);
  viewer.EndInput();
  const std::string window = AwaitWindow(viewer);
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(WindowTitle(display, window), "retroview \u2014 VGA 640x480, 16 colours \u2014 (standard input)");
  ExpectScreenShown(window, 960, 720, plain.shot, Untinted(), "window");
  EXPECT_TRUE(viewer.Running());
  PressKey(display, window, "Return");
  ExpectAnsweredEnd(viewer, plain);
}

// A termination signal while the picture is shown ends the run as the signal
// does, with the window closed and the screen saved.
TEST_F(WindowTest, SignalClosesTheWindow) {
  const std::string picture = TestCard(640, 350);
  WriteFile(dir + "/pic.rgb", picture);
  const PlainRun plain = RunWithoutWindow(picture, "pic.rgb\n4");
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type("pic.rgb\n4");
  const std::string window = AwaitWindow(viewer);
  ASSERT_FALSE(window.empty());
  ExpectScreenShown(window, 960, 720, plain.shot, Untinted(), "window");
  // The window is gone before the viewer's connection is: the viewer closed
  // it itself (the server takes a dead client's windows away anyway).
  const std::optional<bool> closed_by_itself = viewer.LookAtItsEnd(
      [&] { viewer.Signal(SIGTERM); }, [&] { return !FindWindow(display, "retroview").has_value(); });
  ASSERT_TRUE(closed_by_itself.has_value()) << "the viewer could not be held at its end";
  EXPECT_TRUE(*closed_by_itself) << "the window was still there as the viewer ended";
  const ViewerEnd end = viewer.Wait(kPatienceMs);
  EXPECT_EQ(end.term_signal, SIGTERM) << viewer.Err();
  EXPECT_TRUE(WindowGone());
  EXPECT_EQ(viewer.Err(), "");
  ExpectSameScreen(plain.shot);
}

// A run-time error in graphics mode ends the run at once: the window closes
// without waiting, the screenshot keeps what was drawn.
TEST_F(WindowTest, RunTimeErrorClosesTheWindow) {
  constexpr int kWidth = 640, kHeight = 480, kRowsThere = 100;
  WindowWatch watch(display);
  WriteFile(dir + "/pic.rgb", RgbFileBytes(kWidth, kHeight, Solid(255, 255, 255), kRowsThere));
  std::map<std::string, std::optional<std::string>> env = DesktopEnvironment();
#if defined(__SANITIZE_ADDRESS__)
  // Held at its end by a tracer, a process cannot have its leaks checked.
  env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
#endif
  ViewerProcess viewer(dir, env);
  // The window shows first (the picture is drawn into it), and is gone
  // before the viewer's connection is: the viewer closed it itself.
  const std::optional<bool> closed_by_itself =
      viewer.LookAtItsEnd([&] { viewer.Type("pic.rgb\n6"); },  // input stays open: nothing but the error ends the run
                          [&] { return !FindWindow(display, "retroview").has_value(); });
  EXPECT_GT(watch.Mapped(), 0) << "the window never appeared";
  ASSERT_TRUE(closed_by_itself.has_value()) << "the viewer could not be held at its end";
  EXPECT_TRUE(*closed_by_itself) << "the window was still there as the viewer ended";
  const ViewerEnd end = viewer.Wait(kPatienceMs);
  EXPECT_EQ(end.exit_status, 100) << viewer.Err();
  EXPECT_TRUE(WindowGone());
  const std::string out = viewer.Out();
  EXPECT_NE(out.find("Runtime error 100 at "), std::string::npos) << out;
  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  EXPECT_NE(shot.at(0, kRowsThere - 1), 0);
  EXPECT_EQ(shot.at(0, kRowsThere), 0);
}

// The window is made while the menu waits for its key, so that it is up at
// once when the graphics mode is entered; until then nothing shows and
// nothing is said.
TEST_F(WindowTest, IsMadeAtTheMenuAndShownWithTheGraphicsMode) {
  const std::string picture = TestCard(640, 480);
  WriteFile(dir + "/pic.rgb", picture);
  const PlainRun plain = RunWithoutWindow(picture, "pic.rgb\n6");
  WindowWatch watch(display);
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type("pic.rgb\n");
  WaitUntil([&] { return (watch.Created() > 0 && viewer.AwaitsInput()) || !viewer.Running(); });
  ASSERT_GT(watch.Created(), 0) << "no window was made at the menu; stderr: " << viewer.Err();
  EXPECT_EQ(watch.Mapped(), 0);
  EXPECT_EQ(viewer.Err(), "");
  viewer.Type("6");
  viewer.EndInput();
  const std::string window = AwaitWindow(viewer);
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(WindowTitle(display, window), "retroview \u2014 VGA 640x480, 16 colours \u2014 pic.rgb");
  ExpectScreenShown(window, 960, 720, plain.shot, Untinted(), "window");
  PressKey(display, window, "Return");
  ExpectAnsweredEnd(viewer, plain);
}

// A run that never enters a graphics mode puts the window it made at the
// menu away unseen, and ends exactly as without a display.
TEST_F(WindowTest, ARunThatNeverEntersGraphicsShowsNoWindow) {
  const std::string dialogue = "missing.rgb\n6";
  const RunResult plain = RunDialogue(dir, dialogue);
  WindowWatch watch(display);
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type(dialogue);
  viewer.EndInput();
  const ViewerEnd end = viewer.Wait(kPatienceMs);
  EXPECT_EQ(end.exit_status, plain.exit_status) << viewer.Err();
  EXPECT_EQ(viewer.Out(), plain.out);
  EXPECT_EQ(viewer.Err(), "");
  EXPECT_GT(watch.Created(), 0);
  EXPECT_EQ(watch.Mapped(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/shot.png"));
}

// The display server going away while the picture shows (the desktop
// session ended) does not end the run: it goes on as a run without a window,
// says so once, writes the screenshot, and the final wait is the console's.
TEST_F(WindowTest, OutlivesTheDisplayServer) {
  const std::string picture = TestCard(640, 480);
  WriteFile(dir + "/pic.rgb", picture);
  const PlainRun plain = RunWithoutWindow(picture, "pic.rgb\n6");
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type("pic.rgb\n6");  // the console stays open: it gives the final Enter
  const std::string window = AwaitWindow(viewer);
  ASSERT_FALSE(window.empty());
  ExpectScreenShown(window, 960, 720, plain.shot, Untinted(), "window");
  display.Stop();
  WaitUntil([&] { return !viewer.Err().empty() || !viewer.Running(); });
  ASSERT_TRUE(viewer.Running()) << "the lost display server ended the run; stderr: " << viewer.Err();
  EXPECT_EQ(viewer.Err(), "retroview: the window is gone (the connection to the display server " + display.name() +
                              " was lost); the picture is saved to " + dir + "/shot.png (RETROVIEW_SCREENSHOT)\n");
  viewer.Type("\n");
  const ViewerEnd end = viewer.Wait(kPatienceMs);
  EXPECT_EQ(end.exit_status, 0) << viewer.Err();
  EXPECT_EQ(viewer.Out(), plain.out);
  ExpectSameScreen(plain.shot);
}

// The same with the console's input already at its end, so that only the
// window could answer the final wait: with the window lost nothing is left
// to wait for, and the run ends as its console's end ends it without one.
TEST_F(WindowTest, EndsWhenTheDisplayServerGoesAfterTheConsoleEnded) {
  const std::string picture = TestCard(640, 480);
  WriteFile(dir + "/pic.rgb", picture);
  const PlainRun plain = RunWithoutWindow(picture, "pic.rgb\n6");
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type("pic.rgb\n6");
  viewer.EndInput();
  const std::string window = AwaitWindow(viewer);
  ASSERT_FALSE(window.empty());
  ExpectScreenShown(window, 960, 720, plain.shot, Untinted(), "window");
  display.Stop();
  const ViewerEnd end = viewer.Wait(kPatienceMs);
  ASSERT_FALSE(end.timed_out) << "the final wait outlived the window; stderr: " << viewer.Err();
  EXPECT_EQ(end.exit_status, 0) << viewer.Err();
  EXPECT_EQ(viewer.Err(), "retroview: the window is gone (the connection to the display server " + display.name() +
                              " was lost); the picture is saved to " + dir + "/shot.png (RETROVIEW_SCREENSHOT)\n");
  EXPECT_EQ(viewer.Out(), plain.out);
  ExpectSameScreen(plain.shot);
}

// Gone while the menu waited, after the window was made: the graphics mode
// finds no window to show, and the run is one without a window from there.
TEST_F(WindowTest, OutlivesTheDisplayServerAtTheMenu) {
  const std::string picture = TestCard(640, 480);
  WriteFile(dir + "/pic.rgb", picture);
  const PlainRun plain = RunWithoutWindow(picture, "pic.rgb\n6");
  ViewerProcess viewer(dir, DesktopEnvironment());
  {
    // (closed before the server goes: a broken connection ends its client)
    WindowWatch watch(display);
    viewer.Type("pic.rgb\n");
    // The window is ready once the viewer waits for the key with it made.
    WaitUntil([&] { return (watch.Created() > 0 && viewer.AwaitsInput()) || !viewer.Running(); });
    ASSERT_GT(watch.Created(), 0) << "no window was made at the menu; stderr: " << viewer.Err();
  }
  display.Stop();
  viewer.Type("6");
  viewer.EndInput();
  const ViewerEnd end = viewer.Wait(kPatienceMs);
  EXPECT_EQ(end.exit_status, 0) << viewer.Err();
  EXPECT_EQ(viewer.Err(), "retroview: the picture cannot be shown (the connection to the display server " +
                              display.name() + " was lost); it is saved to " + dir +
                              "/shot.png (RETROVIEW_SCREENSHOT)\n");
  EXPECT_EQ(viewer.Out(), plain.out);
  ExpectSameScreen(plain.shot);
}

// Integer scaling keeps the shape within 3 % of 4:3: whole blocks where a
// pair within 3 % fits, else every screen row on the same whole number of
// window rows with the width the exact 4:3 of the height (columns scaled
// sharply: each screen pixel's own colour in the window column nearest its
// centre). Worked out by hand for the default 960x720 window, a pair x, y
// within 3 % when |3Wx - 4Hy| <= 0.03 * 4Hy: VGA 640x480 1x1; for Hercules
// (2x3 is 3.4 % off), CGA (2x5 4 %), EGA (3x4 fits 3 %, but not in 960x720)
// and VGA 320x200 (5x6) none fits, so the most rows: Hercules 2 (696 rows,
// 928 wide), CGA 3 (600, 800), EGA 2 (700, 933), VGA 320x200 3 (600, 800).
struct BlockCase {
  const char* name;
  char key;
  Rect picture;          // where the screen is in the 960x720 window
  int block_x, block_y;  // block_x 0: the columns scaled to the exact 4:3
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

// Where a window pixel does not show its block's screen pixel (inside
// `picture`; with the columns scaled, the window column nearest each screen
// pixel's centre, on every window row) or black (outside); empty when all
// do.
std::string BlockMismatch(const Capture& capture, const BlockCase& c, const IndexedPng& shot) {
  const auto wrong = [&](int x, int y, uint32_t expected) {
    std::ostringstream what;
    what << "window pixel " << x << "," << y << " shows " << std::hex << capture.at(x, y) << ", expected " << expected;
    return what.str();
  };
  for (int y = 0; y < capture.height; ++y)
    for (int x = 0; x < capture.width; ++x) {
      const int sx = x - c.picture.x, sy = y - c.picture.y;
      const bool inside = sx >= 0 && sy >= 0 && sx < c.picture.width && sy < c.picture.height;
      if (inside && c.block_x == 0) continue;
      const uint32_t expected = inside ? Packed(shot.color_at(sx / c.block_x, sy / c.block_y)) : kBlack;
      if (capture.at(x, y) != expected) return wrong(x, y, expected);
    }
  if (c.block_x != 0) return "";
  for (int sx = 0; sx < shot.width; ++sx) {
    const int x = CentreColumn(c.picture, shot.width, sx);
    for (int y = c.picture.y; y < c.picture.y + c.picture.height; ++y) {
      const uint32_t expected = Packed(shot.color_at(sx, (y - c.picture.y) / c.block_y));
      if (capture.at(x, y) != expected) return wrong(x, y, expected);
    }
  }
  return "";
}

class IntegerScaling : public WindowTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(IntegerScaling, KeepsFourByThreeInWholeRowsAndIToggles) {
  const BlockCase& c = GetParam();
  const ScreenFacts& screen = FactsOf(ModeOfKey(c.key)->screen);
  if (c.block_x != 0) {
    ASSERT_EQ(c.picture.width, screen.width_px * c.block_x);
  }
  ASSERT_EQ(c.picture.height, screen.height_px * c.block_y);
  ASSERT_LE(std::abs(3 * c.picture.width - 4 * c.picture.height), 0.03 * 4 * c.picture.height);
  auto environment = DesktopEnvironment();
  environment["RETROVIEW_SCALING"] = "integer";
  const Shown shown = ShowTestCard(c.key, environment);
  ASSERT_FALSE(shown.window.empty());
  Capture capture;
  std::string wrong;
  WaitUntil([&] {
    const std::optional<Capture> look = TryCaptureWindow(display, shown.window, wrong);
    if (!look) return false;
    capture = *look;
    wrong = capture.width == 960 && capture.height == 720 ? BlockMismatch(capture, c, shown.plain.shot) : "not 960x720";
    return wrong.empty();
  });
  if (!wrong.empty()) WritePng(dir + "/blocks.png", capture);
  EXPECT_EQ(wrong, "") << "window written to " << dir << "/blocks.png";
  // I: back to sharp scaling, the 4:3 picture as large as fits.
  PressKey(display, shown.window, "i");
  ExpectScreenShown(shown.window, 960, 720, shown.plain.shot, Untinted(), "sharp");
  PressKey(display, shown.window, "Return");
  ExpectAnsweredEnd(*shown.viewer, shown.plain);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, IntegerScaling,
                         ::testing::Values(BlockCase{"hercules", '1', {16, 12, 928, 696}, 0, 2},
                                           BlockCase{"cga", '2', {80, 60, 800, 600}, 0, 3},
                                           BlockCase{"ega", '3', {13, 10, 933, 700}, 0, 2},
                                           BlockCase{"vga", '6', {160, 120, 640, 480}, 1, 1},
                                           BlockCase{"vga256", '7', {80, 60, 800, 600}, 0, 3}),
                         [](const ::testing::TestParamInfo<BlockCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// Esc and q answer the final wait as Enter does.
class AnswerKey : public WindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AnswerKey, AnswersTheFinalWait) {
  const Shown shown = ShowTestCard('4', DesktopEnvironment());
  ASSERT_FALSE(shown.window.empty());
  ExpectScreenShown(shown.window, 960, 720, shown.plain.shot, Untinted(), "window");
  PressKey(display, shown.window, GetParam());
  ExpectAnsweredEnd(*shown.viewer, shown.plain);
}

INSTANTIATE_TEST_SUITE_P(WindowKeys, AnswerKey, ::testing::Values("Escape", "q"),
                         [](const ::testing::TestParamInfo<const char*>& case_info) {
                           return std::string(case_info.param);
                         });

// M steps the monochrome monitor's tint: white, amber, green, white again;
// the screenshot keeps black and white.
TEST_F(WindowTest, MStepsTheMonitorTint) {
  const Shown shown = ShowTestCard('2', DesktopEnvironment());
  ASSERT_FALSE(shown.window.empty());
  ExpectScreenShown(shown.window, 960, 720, shown.plain.shot, Untinted(), "white");
  for (const auto& [tint, label] : {std::pair{0xFFB000u, "amber"}, std::pair{0x33FF33u, "green"}}) {
    PressKey(display, shown.window, "m");
    ExpectScreenShown(shown.window, 960, 720, shown.plain.shot, Phosphor(tint), label);
  }
  PressKey(display, shown.window, "m");
  ExpectScreenShown(shown.window, 960, 720, shown.plain.shot, Untinted(), "white_again");
  PressKey(display, shown.window, "Return");
  ExpectAnsweredEnd(*shown.viewer, shown.plain);
}

// RETROVIEW_CRT=on reaches the dialogue's window: the screen through the
// EGA monitor at the window's size; K shows its own pixels again, and the
// screenshot stays the screen's own, byte for byte.
TEST_F(WindowTest, RetroviewCrtShowsTheScreenThroughItsMonitor) {
  std::map<std::string, std::optional<std::string>> environment = DesktopEnvironment();
  environment["RETROVIEW_CRT"] = "on";
  const Shown shown = ShowTestCard('4', environment);
  ASSERT_FALSE(shown.window.empty());
  const IndexedPng& shot = shown.plain.shot;
  std::vector<uint32_t> colors(256, 0);
  for (size_t i = 0; i < shot.palette.size(); ++i) colors[i] = Packed(shot.palette[i]);
  const CrtPlan plan = PlanCrt(CrtMonitorOf(CrtMonitorId::ega_color), shot.width, shot.height, 960, 720);
  const std::vector<uint32_t> expected =
      DrawCrtPicture(plan, {shot.width, shot.height, shot.pixels.data(), colors.data()});
  Capture capture;
  const bool shown_through = WaitUntil([&] {
    std::string why;
    const std::optional<Capture> look = TryCaptureWindow(display, shown.window, why);
    if (!look) return false;
    capture = *look;
    return capture.width == 960 && capture.height == 720 && capture.rgb == expected;
  });
  if (!shown_through) WritePng(dir + "/through_the_monitor.png", capture);
  EXPECT_TRUE(shown_through) << "the window is not the screen through the EGA monitor; written to " << dir
                             << "/through_the_monitor.png";
  PressKey(display, shown.window, "k");
  ExpectScreenShown(shown.window, 960, 720, shot, Untinted(), "own_pixels");
  PressKey(display, shown.window, "Return");
  ExpectAnsweredEnd(*shown.viewer, shown.plain);
}

// F11 and Alt+Enter toggle fullscreen, which a window manager grants (a
// small one runs here); Alt+Enter is not Enter and leaves the wait alone.
TEST_F(WindowTest, F11AndAltEnterToggleFullscreen) {
  const WindowManager manager(display);
  const Shown shown = ShowTestCard('6', DesktopEnvironment());  // only the window can answer the wait
  ASSERT_FALSE(shown.window.empty());
  auto fullscreen = [&] {
    const std::vector<std::string> states = WindowStates(display, shown.window);
    return std::find(states.begin(), states.end(), "_NET_WM_STATE_FULLSCREEN") != states.end();
  };
  ExpectScreenShown(shown.window, 960, 720, shown.plain.shot, Untinted(), "windowed");
  EXPECT_FALSE(fullscreen());
  for (const char* key : {"F11", "alt+Return"}) {
    PressKey(display, shown.window, key);
    ExpectScreenShown(shown.window, kDesktopWidth, kDesktopHeight, shown.plain.shot, Untinted(),
                      std::string(key) + "_full");
    EXPECT_TRUE(fullscreen()) << key;
    PressKey(display, shown.window, key);
    ExpectScreenShown(shown.window, 960, 720, shown.plain.shot, Untinted(), std::string(key) + "_windowed");
    EXPECT_FALSE(fullscreen()) << key;
  }
  EXPECT_TRUE(shown.viewer->Running()) << "a fullscreen key answered the wait";
  PressKey(display, shown.window, "Return");
  ExpectAnsweredEnd(*shown.viewer, shown.plain);
}

}  // namespace
}  // namespace retroview::testing
