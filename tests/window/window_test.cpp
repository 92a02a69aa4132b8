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

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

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
  if ((x / 24 + y / 24) % 3 == 0) return (x + y) % 2 == 0 ? std::array<uint8_t, 3>{255, 255, 255}
                                                        : std::array<uint8_t, 3>{0, 0, 0};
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
  where << "picture " << p.width << "x" << p.height << " at " << p.x << "," << p.y << " in a " << capture.width
        << "x" << capture.height << " window";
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
    return {{"DISPLAY", display.name()},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"SDL_VIDEODRIVER", std::nullopt},
            {"RETROVIEW_DISPLAY", std::nullopt},
            {"RETROVIEW_ADAPTER", std::nullopt},
            {"RETROVIEW_MONITOR", monitor != nullptr ? std::optional<std::string>(monitor) : std::nullopt},
            {"RETROVIEW_SCREENSHOT", dir + "/shot.png"}};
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
      capture = CaptureWindow(display, window);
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

const char* AnswerName(Answer answer) {
  return answer == Answer::close_window ? "close_window" : "console_enter";
}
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
  const std::string picture = TestCard(640, 480);
  WriteFile(dir + "/pic.rgb", picture);
  const PlainRun plain = RunWithoutWindow(picture, "pic.rgb\n6");
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type("pic.rgb\n6");
  viewer.EndInput();
  const std::string window = AwaitWindow(viewer);
  ASSERT_FALSE(window.empty());
  ExpectScreenShown(window, 960, 720, plain.shot, Untinted(), "before");
  CoverForAMoment(display, window);
  ExpectScreenShown(window, 960, 720, plain.shot, Untinted(), "uncovered");
  PressKey(display, window, "Return");
  ExpectAnsweredEnd(viewer, plain);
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
  viewer.Signal(SIGTERM);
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
  WriteFile(dir + "/pic.rgb", RgbFileBytes(kWidth, kHeight, Solid(255, 255, 255), kRowsThere));
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type("pic.rgb\n6");  // input stays open: nothing but the error ends the run
  const ViewerEnd end = viewer.Wait(kPatienceMs);
  EXPECT_EQ(end.exit_status, 100) << viewer.Err();
  EXPECT_TRUE(WindowGone());
  const std::string out = viewer.Out();
  EXPECT_NE(out.find("Runtime error 100 at "), std::string::npos) << out;
  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  EXPECT_NE(shot.at(0, kRowsThere - 1), 0);
  EXPECT_EQ(shot.at(0, kRowsThere), 0);
}

}  // namespace
}  // namespace retroview::testing
