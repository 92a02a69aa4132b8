// The monitor window under a private Xvfb, seen from outside as a user sees
// it: the title, the 4:3 picture with its letterbox, every screen pixel's
// colour at its centre compared with the screenshot of the same run, and the
// ways the final wait is answered.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>

#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"
#include "window/viewer_process.h"
#include "window/x_display.h"

namespace retroview::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kDesktopWidth = 1280, kDesktopHeight = 1024;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A picture as large as the screen: a white frame two pixels wide (so the
// picture's edges can be found in the window, and its last pixel is lit),
// colour ramps, and squares of one-pixel checks that only crisp scaling
// keeps.
std::array<uint8_t, 3> TestCardPixel(int x, int y, int width, int height) {
  if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) return {255, 255, 255};
  if ((x / 24 + y / 24) % 3 == 0) return (x + y) % 2 == 0 ? std::array<uint8_t, 3>{255, 255, 255}
                                                        : std::array<uint8_t, 3>{0, 0, 0};
  return {static_cast<uint8_t>(x * 255 / width), static_cast<uint8_t>(y * 255 / height),
          static_cast<uint8_t>((x / 8 + y / 8) % 2 == 0 ? 230 : 20)};
}

void WriteTestCard(const std::string& path, int width, int height) {
  WriteFile(path, RgbFileBytes(static_cast<int16_t>(width), static_cast<int16_t>(height),
                               [=](int x, int y) { return TestCardPixel(x, y, width, height); }));
}

uint32_t Packed(const Rgb& rgb) { return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]; }

// What a monochrome monitor's phosphor makes of the adapter's colour: the lit
// colour becomes the tint, black stays black.
using MonitorColour = std::function<uint32_t(uint32_t adapter_rgb)>;
MonitorColour Untinted() {
  return [](uint32_t rgb) { return rgb; };
}
MonitorColour Phosphor(uint32_t tint) {
  return [tint](uint32_t rgb) { return rgb == kWhite ? tint : rgb; };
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

// The window pixel that holds the centre of screen pixel (x, y) when the
// screen fills `picture`.
int CentreColumn(const Rect& picture, int screen_width, int x) {
  return picture.x + static_cast<int>((2 * int64_t{x} + 1) * picture.width / (2 * int64_t{screen_width}));
}
int CentreRow(const Rect& picture, int screen_height, int y) {
  return picture.y + static_cast<int>((2 * int64_t{y} + 1) * picture.height / (2 * int64_t{screen_height}));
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

// Every screen pixel at its centre in the window's `picture` shows the
// screenshot's colour (screen rows from `rows_drawn` on: still black). The
// capture is written beside the test's files when it does not.
::testing::AssertionResult ShowsScreen(const Capture& capture, const Rect& picture, const IndexedPng& shot,
                                       const MonitorColour& monitor, const std::string& dir, const std::string& label,
                                       int rows_drawn = std::numeric_limits<int>::max()) {
  int wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const uint32_t expected = y < rows_drawn ? monitor(Packed(shot.colour_at(x, y))) : kBlack;
      const int wx = CentreColumn(picture, shot.width, x), wy = CentreRow(picture, shot.height, y);
      const uint32_t shown = capture.at(wx, wy);
      if (shown == expected) continue;
      if (wrong++ == 0)
        first << std::hex << "screen pixel " << std::dec << x << "," << y << " (window " << wx << "," << wy
              << ") shows " << std::hex << shown << ", expected " << expected;
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  const std::string png = dir + "/" + label + ".png";
  WritePng(png, capture);
  return ::testing::AssertionFailure() << label << ": " << wrong << " screen pixels wrong; first: " << first.str()
                                       << "; window written to " << png;
}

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

  std::string AwaitWindow(ViewerProcess& viewer) {
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto window = FindWindow(display, "retroview")) return *window;
      if (!viewer.Running()) break;
      std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "no window appeared; stderr: " << viewer.Err();
    return {};
  }

  // Captures the window until `ready` holds (or 15 s have passed) and
  // returns the last capture.
  Capture AwaitCapture(const std::string& window, const std::function<bool(const Capture&)>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    Capture capture = CaptureWindow(display, window);
    while (!ready(capture) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
      capture = CaptureWindow(display, window);
    }
    return capture;
  }

  // Waits until a `width` x `height` window shows screen row `row` drawn to
  // its last pixel (lit in the test card). The picture is where the test card
  // shows its frame; for a row above the last, where a 4:3 window has it.
  Capture AwaitRowShown(const std::string& window, int screen_width, int screen_height, int row, int width,
                        int height) {
    const bool whole = row == screen_height - 1;
    return AwaitCapture(window, [=](const Capture& c) {
      if (c.width != width || c.height != height || (whole && !IsLetterboxed43(c))) return false;
      const Rect picture = whole ? LitBounds(c) : Rect{0, 0, width, height};
      return c.at(CentreColumn(picture, screen_width, screen_width - 1), CentreRow(picture, screen_height, row)) !=
             kBlack;
    });
  }

  bool WindowGone() { return !FindWindow(display, "retroview").has_value(); }

  // The transcript of the same dialogue without a window: the window must not
  // change standard output.
  std::string TranscriptWithoutWindow(const std::string& dialogue) {
    const std::string plain = dir + "/plain";
    std::filesystem::create_directories(plain);
    std::filesystem::copy(dir + "/pic.rgb", plain + "/pic.rgb");
    return RunViewer(plain, dialogue).out;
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
  WriteTestCard(dir + "/pic.rgb", c.width, c.height);
  const std::string dialogue = std::string("pic.rgb\n") + c.key;
  ViewerProcess viewer(dir, DesktopEnvironment(c.monitor));
  viewer.Type(dialogue);
  viewer.EndInput();  // a piped dialogue: its end must not end the wait
  const std::string window = AwaitWindow(viewer);
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(WindowTitle(display, window), std::string("retroview \u2014 ") + c.title + " \u2014 pic.rgb");

  struct Look {
    std::string label;
    Capture capture;
  };
  std::vector<Look> looks;
  // The default size fits this desktop; then, moved to the corner so that
  // all of it stays on the desktop, a wide and a tall window, each
  // letterboxed.
  const std::vector<std::pair<int, int>> sizes = {{960, 720}, {1200, 700}, {1000, 1000}};
  for (const auto& [width, height] : sizes) {
    if (looks.size() == 1) MoveWindow(display, window, 0, 0);
    if (!looks.empty()) ResizeWindow(display, window, width, height);
    Capture capture = AwaitRowShown(window, c.width, c.height, c.height - 1, width, height);
    EXPECT_EQ(capture.width, width);
    EXPECT_EQ(capture.height, height);
    EXPECT_TRUE(IsLetterboxed43(capture));
    looks.push_back({"window_" + std::to_string(width) + "x" + std::to_string(height), std::move(capture)});
  }
  EXPECT_TRUE(viewer.Running()) << "the end of the piped dialogue ended the wait";

  PressKey(display, window, "Return");
  const ViewerEnd end = viewer.Wait(15000);
  EXPECT_EQ(end.exit_status, 0) << viewer.Err();
  EXPECT_TRUE(WindowGone());
  EXPECT_EQ(viewer.Err(), "");
  EXPECT_EQ(viewer.Out(), TranscriptWithoutWindow(dialogue));

  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  ASSERT_EQ(shot.width, c.width);
  ASSERT_EQ(shot.height, c.height);
  if (c.lit != 0) {
    ASSERT_EQ(shot.palette.size(), 2u);
    EXPECT_EQ(Packed(shot.palette[1]), kWhite) << "the screenshot keeps the adapter's white";
  }
  const MonitorColour monitor = c.lit != 0 ? Phosphor(c.lit) : Untinted();
  for (const Look& look : looks)
    EXPECT_TRUE(ShowsScreen(look.capture, LitBounds(look.capture), shot, monitor, dir, look.label));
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
  WriteTestCard(dir + "/pic.rgb", 640, 200);
  const std::string dialogue = "pic.rgb\n2";
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type(dialogue);
  if (GetParam() == Answer::close_window) viewer.EndInput();
  const std::string window = AwaitWindow(viewer);
  ASSERT_FALSE(window.empty());
  AwaitRowShown(window, 640, 200, 199, 960, 720);
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(viewer.Running()) << "the wait ended by itself";
  if (GetParam() == Answer::close_window) {
    RequestClose(display, window);
  } else {
    viewer.Type("\n");
  }
  const ViewerEnd end = viewer.Wait(15000);
  EXPECT_EQ(end.exit_status, 0) << viewer.Err();
  EXPECT_TRUE(WindowGone());
  EXPECT_EQ(viewer.Err(), "");
  const std::string typed = GetParam() == Answer::console_enter ? dialogue + "\n" : dialogue;
  EXPECT_EQ(viewer.Out(), TranscriptWithoutWindow(typed));
  EXPECT_TRUE(std::filesystem::exists(dir + "/shot.png"));
}

INSTANTIATE_TEST_SUITE_P(Answers, FinalWait, ::testing::Values(Answer::close_window, Answer::console_enter),
                         [](const ::testing::TestParamInfo<Answer>& case_info) {
                           return std::string(AnswerName(case_info.param));
                         });

// A picture that arrives slowly (a pipe) shows while it is drawn: the rows
// read so far, the rest still black; then the whole.
TEST_F(WindowTest, ShowsThePictureWhileItIsDrawn) {
  constexpr int kWidth = 640, kHeight = 480, kFirstRows = 240;
  const std::string fifo = dir + "/pic.rgb";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type("pic.rgb\n6");
  viewer.EndInput();
  // The viewer opens the pipe after the menu; open it for writing once it has.
  int feed = -1;
  for (int tries = 0; feed < 0 && tries < 1500 && viewer.Running(); ++tries) {
    feed = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (feed < 0) std::this_thread::sleep_for(10ms);
  }
  ASSERT_GE(feed, 0) << viewer.Err();
  fcntl(feed, F_SETFL, 0);
  const std::string bytes = RgbFileBytes(kWidth, kHeight, [](int x, int y) { return TestCardPixel(x, y, kWidth, kHeight); });
  const size_t first_part = 4 + size_t{3} * kWidth * kFirstRows;
  auto send = [&](size_t from, size_t to) {
    while (from < to) {
      const ssize_t n = write(feed, bytes.data() + from, to - from);
      if (n <= 0) break;
      from += static_cast<size_t>(n);
    }
  };
  send(0, first_part);
  const std::string window = AwaitWindow(viewer);
  ASSERT_FALSE(window.empty());
  const Capture half = AwaitRowShown(window, kWidth, kHeight, kFirstRows - 1, 960, 720);
  send(first_part, bytes.size());
  close(feed);
  const Capture whole = AwaitRowShown(window, kWidth, kHeight, kHeight - 1, 960, 720);
  PressKey(display, window, "Return");
  EXPECT_EQ(viewer.Wait(15000).exit_status, 0) << viewer.Err();

  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  // The half-drawn frame has no bottom edge yet: the picture is where the
  // whole one shows it.
  ASSERT_TRUE(IsLetterboxed43(whole));
  const Rect picture = LitBounds(whole);
  EXPECT_TRUE(ShowsScreen(half, picture, shot, Untinted(), dir, "half_drawn", kFirstRows));
  EXPECT_TRUE(ShowsScreen(whole, picture, shot, Untinted(), dir, "whole"));
}

// A termination signal while the picture is shown ends the run as the signal
// does, with the window closed and the screen saved.
TEST_F(WindowTest, SignalClosesTheWindow) {
  WriteTestCard(dir + "/pic.rgb", 640, 350);
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type("pic.rgb\n4");
  const std::string window = AwaitWindow(viewer);
  ASSERT_FALSE(window.empty());
  AwaitRowShown(window, 640, 350, 349, 960, 720);
  viewer.Signal(SIGTERM);
  const ViewerEnd end = viewer.Wait(15000);
  EXPECT_EQ(end.term_signal, SIGTERM) << viewer.Err();
  EXPECT_TRUE(WindowGone());
  EXPECT_EQ(viewer.Err(), "");
  EXPECT_EQ(ReadIndexedPng(dir + "/shot.png").width, 640);
}

// A run-time error in graphics mode ends the run at once: the window closes
// without waiting, the screenshot keeps what was drawn.
TEST_F(WindowTest, RunTimeErrorClosesTheWindow) {
  constexpr int kWidth = 640, kHeight = 480, kRowsThere = 100;
  WriteFile(dir + "/pic.rgb", RgbFileBytes(kWidth, kHeight, Solid(255, 255, 255), kRowsThere));
  ViewerProcess viewer(dir, DesktopEnvironment());
  viewer.Type("pic.rgb\n6");  // input stays open: nothing but the error ends the run
  const ViewerEnd end = viewer.Wait(15000);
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
