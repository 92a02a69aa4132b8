// The window as a front end of its own drives it (the command line's
// studio): a canvas of the program's own making shown 4:3, the title set at
// any time, and the keys, clicks and dropped files the window reports. The
// window is opened inside the test program, under a private Xvfb, and acted
// on from outside as a user's desktop would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "pc/host/window.h"
#include "support/patience.h"
#include "window/x_display.h"

namespace retroview::testing {
namespace {

constexpr int kCanvasWidth = 300, kCanvasHeight = 100;

// Every pixel its own colour, so that any pixel out of place shows.
uint32_t CanvasColor(int x, int y) {
  return static_cast<uint32_t>((x * 7) % 256) << 16 | static_cast<uint32_t>((y * 13) % 256) << 8 |
         ((x + y) % 2 == 0 ? 0xF0u : 0x10u);
}

std::vector<uint32_t> TestCanvas() {
  std::vector<uint32_t> rgb;
  for (int y = 0; y < kCanvasHeight; ++y)
    for (int x = 0; x < kCanvasWidth; ++x) rgb.push_back(CanvasColor(x, y));
  return rgb;
}

const char* KeyName(WindowKey key) {
  switch (key) {
    case WindowKey::enter: return "enter";
    case WindowKey::escape: return "escape";
    case WindowKey::digit: return "digit";
    case WindowKey::tab: return "tab";
    case WindowKey::space: return "space";
    case WindowKey::left: return "left";
    case WindowKey::right: return "right";
    case WindowKey::page_up: return "page_up";
    case WindowKey::page_down: return "page_down";
    case WindowKey::s: return "s";
    case WindowKey::m: return "m";
    case WindowKey::i: return "i";
    case WindowKey::help: return "help";
  }
  return "?";
}

std::string Describe(const WindowEvent& e) {
  std::ostringstream out;
  switch (e.kind) {
    case WindowEvent::Kind::key_down: out << "down " << KeyName(e.key); break;
    case WindowEvent::Kind::key_up: out << "up " << KeyName(e.key); break;
    case WindowEvent::Kind::click:
      out << "click " << e.button << " at " << e.x << "," << e.y << (e.on_picture ? " on" : " off");
      return out.str();
    case WindowEvent::Kind::drop: return "drop " + e.path;
    case WindowEvent::Kind::close_requested: return "close";
    case WindowEvent::Kind::display_lost: return "lost";
  }
  if (e.key == WindowKey::digit) out << " " << e.digit;
  return out.str();
}

class WindowInterface : public ::testing::Test {
 protected:
  VirtualDisplay display{1280, 1024};
  WindowHandle window;
  std::string id;  // the X window's id
  std::vector<uint32_t> canvas = TestCanvas();

  void SetUp() override {
    setenv("DISPLAY", display.name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::string why_not;
    window = PrepareWindow(why_not);
    ASSERT_NE(window, nullptr) << why_not;
    ASSERT_TRUE(ShowWindow(*window, "retroview \u2014 studio", why_not)) << why_not;
    PresentCanvas(*window, kCanvasWidth, kCanvasHeight, canvas);
    std::optional<std::string> found;
    WaitUntil([&] {
      PumpWindowEvents(*window);
      found = FindWindow(display, "retroview");
      return found.has_value();
    });
    ASSERT_TRUE(found.has_value());
    id = *found;
  }

  // Pumps the window until `count` events have come (or the patience is
  // used up), `between` done before each pump.
  std::vector<std::string> Collect(size_t count, const std::function<void()>& between = [] {}) {
    std::vector<std::string> got;
    WaitUntil([&] {
      between();
      for (const WindowEvent& event : PumpWindowEvents(*window)) got.push_back(Describe(event));
      return got.size() >= count;
    });
    return got;
  }

  // Pumps (so that the window redraws) until it is `width` x `height`.
  Capture AwaitSize(int width, int height) {
    Capture capture;
    WaitUntil([&] {
      PumpWindowEvents(*window);
      capture = CaptureWindow(display, id);
      return capture.width == width && capture.height == height;
    });
    return capture;
  }
};

// The canvas fills the 4:3 picture of the window as a screen does, every
// pixel's centre its own colour; the title can change at any time, and
// desktops that read the UTF-8 name see the same.
TEST_F(WindowInterface, ShowsACanvasAndTakesTitles) {
  std::string wrong = "no look yet";
  WaitUntil([&] {
    PumpWindowEvents(*window);
    const Capture capture = CaptureWindow(display, id);
    wrong = capture.width == 960 && capture.height == 720 ? "" : "window not 960x720";
    for (int y = 0; y < kCanvasHeight && wrong.empty(); ++y)
      for (int x = 0; x < kCanvasWidth && wrong.empty(); ++x) {
        const int wx = (2 * x + 1) * 960 / (2 * kCanvasWidth), wy = (2 * y + 1) * 720 / (2 * kCanvasHeight);
        if (capture.at(wx, wy) != CanvasColor(x, y))
          wrong = "canvas pixel " + std::to_string(x) + "," + std::to_string(y) + " not shown at its centre";
      }
    return wrong.empty();
  });
  EXPECT_EQ(wrong, "");
  EXPECT_EQ(WindowNetName(display, id), "retroview \u2014 studio");
  const std::string title = "retroview \u2014 Bild 2 von 3 \u2014 VGA 320x200, 256 Farben";
  SetWindowTitle(*window, title);
  EXPECT_EQ(WindowTitle(display, id), title);
  EXPECT_EQ(WindowNetName(display, id), title);
}

// Every key the window reports, pressed and let go, in order; the fullscreen
// keys and keys it does not know are not reported (a reported key follows
// them, so one reported by mistake would show up before it).
TEST_F(WindowInterface, ReportsTheKeys) {
  const std::vector<std::pair<const char*, std::string>> keys = {
      {"1", "digit 1"},   {"4", "digit 4"},   {"7", "digit 7"}, {"KP_2", "digit 2"}, {"Tab", "tab"},
      {"space", "space"}, {"Left", "left"},   {"Right", "right"}, {"Prior", "page_up"}, {"Next", "page_down"},
      {"s", "s"},         {"m", "m"},         {"i", "i"},       {"F1", "help"},      {"question", "help"},
      {"Escape", "escape"}, {"q", "escape"}, {"8", ""},        {"x", ""},           {"ctrl+s", ""},
      {"F11", ""},        {"F11", ""},        {"alt+Return", ""}, {"alt+Return", ""}, {"Return", "enter"},
      {"KP_Enter", "enter"}};
  std::vector<std::string> expected;
  for (const auto& [key, name] : keys) {
    PressKey(display, id, key);
    if (name.empty()) continue;
    expected.push_back("down " + name);
    expected.push_back("up " + name);
  }
  EXPECT_EQ(Collect(expected.size()), expected);
}

// A click is reported in the pixels of the frame shown: the canvas's, on the
// picture or on the black around it.
TEST_F(WindowInterface, ReportsClicksInTheFramesPixels) {
  AwaitSize(960, 720);
  ClickAt(display, id, 480, 360, 1);  // 480 * 300 / 960, 360 * 100 / 720
  ClickAt(display, id, 0, 0, 3);
  EXPECT_EQ(Collect(2), (std::vector<std::string>{"click 1 at 150,50 on", "click 3 at 0,0 on"}));
  // Wider (and all of it on the desktop): the picture is 960x720 in the
  // middle, 120 pixels of black each side.
  MoveWindow(display, id, 0, 0);
  ResizeWindow(display, id, 1200, 720);
  AwaitSize(1200, 720);
  ClickAt(display, id, 1079, 719, 1);  // the last pixel of the picture
  ClickAt(display, id, 60, 100, 1);    // (60 - 120) * 300 / 960 = -18.75, rounded down
  ClickAt(display, id, 1150, 10, 2);   // (1150 - 120) * 300 / 960 = 321.9
  EXPECT_EQ(Collect(3), (std::vector<std::string>{"click 1 at 299,99 on", "click 1 at -19,13 off",
                                                  "click 2 at 321,1 off"}));
}

// A file dropped onto the window, as a file manager drops it, is reported by
// its path.
TEST_F(WindowInterface, ReportsDroppedFiles) {
  const std::string path = "/tmp/Urlaub 2024/bild #1.png";
  FileDrop drop(display, id, path);
  bool finished = false;
  const std::vector<std::string> got = Collect(1, [&] { finished = drop.Step() || finished; });
  EXPECT_EQ(got, std::vector<std::string>{"drop " + path});
  EXPECT_TRUE(WaitUntil([&] {
    PumpWindowEvents(*window);
    return finished = drop.Step() || finished;
  }));
}

}  // namespace
}  // namespace retroview::testing
