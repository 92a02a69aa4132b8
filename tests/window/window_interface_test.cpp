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

// A key as the tests write it: "q", "Enter", "F11", with "ctrl+" and the
// like before it.
std::string KeyName(const WindowKeyPress& press) {
  std::string name;
  if ((press.mods & kModCtrl) != 0) name += "ctrl+";
  if ((press.mods & kModAlt) != 0) name += "alt+";
  if ((press.mods & kModGui) != 0) name += "gui+";
  if ((press.mods & kModShift) != 0) name += "shift+";
  static const std::vector<std::pair<KeyCode, const char*>> kNamed = {
      {kKeyEnter, "Enter"},       {kKeyEscape, "Esc"}, {kKeyTab, "Tab"},   {kKeyLeft, "Left"},
      {kKeyRight, "Right"},       {kKeyUp, "Up"},      {kKeyDown, "Down"}, {kKeyPageUp, "PageUp"},
      {kKeyPageDown, "PageDown"}, {kKeyHome, "Home"},  {kKeyEnd, "End"},   {kKeyBackspace, "Backspace"},
      {kKeyDelete, "Delete"},     {' ', "Space"}};
  for (const auto& [code, named] : kNamed)
    if (code == press.key) return name + named;
  if (press.key >= kKeyF1 && press.key < kKeyF1 + 12) return name + "F" + std::to_string(press.key - kKeyF1 + 1);
  if (press.key > ' ' && press.key <= '~') return name + static_cast<char>(press.key);
  return name + "key " + std::to_string(press.key);
}

// What a pump reported, one line a thing, in the order done.
std::vector<std::string> Describe(const WindowInput& input) {
  std::vector<std::string> lines;
  for (const WindowEvent& event : input.events) {
    if (const auto* press = std::get_if<WindowKeyPress>(&event)) {
      lines.push_back(std::string(press->down ? "down " : "up ") + KeyName(*press));
    } else if (const auto* click = std::get_if<WindowClick>(&event)) {
      char line[64];
      std::snprintf(line, sizeof line, "click at %.4f,%.4f", click->x, click->y);
      lines.emplace_back(line);
    } else if (const auto* drop = std::get_if<WindowDrop>(&event)) {
      lines.push_back("drop " + drop->path);
    } else if (std::holds_alternative<WindowCloseRequest>(event)) {
      lines.emplace_back("close");
    }
    // Resizes are the window manager's doing, at its own time: left out.
  }
  if (!input.lost.empty()) lines.emplace_back("lost");
  return lines;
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
    PresentCanvas(*window, canvas.data(), kCanvasWidth, kCanvasHeight);
    std::optional<std::string> found;
    WaitUntil([&] {
      PumpWindow(*window);
      found = FindWindow(display, "retroview");
      return found.has_value();
    });
    ASSERT_TRUE(found.has_value());
    id = *found;
  }

  // Pumps the window until `count` events have come (or the patience is
  // used up), `between` done before each pump.
  std::vector<std::string> Collect(
      size_t count, const std::function<void()>& between = [] {}) {
    std::vector<std::string> got;
    WaitUntil([&] {
      between();
      for (const std::string& line : Describe(PumpWindow(*window))) got.push_back(line);
      return got.size() >= count;
    });
    return got;
  }

  // Pumps (so that the window redraws) until it is `width` x `height`.
  Capture AwaitSize(int width, int height) {
    Capture capture;
    WaitUntil([&] {
      PumpWindow(*window);
      std::string why;
      const std::optional<Capture> look = TryCaptureWindow(display, id, why);
      if (!look) return false;
      capture = *look;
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
    PumpWindow(*window);
    const std::optional<Capture> look = TryCaptureWindow(display, id, wrong);
    if (!look) return false;
    const Capture& capture = *look;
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

// Keys are reported plainly, pressed and let go, in order, with the
// modifiers held: digits by the key's place (the keypad's too), letters in
// lower case, '?' as typed, the named keys by name; the window gives none of
// them a meaning (F11 and Alt+Enter included) and leaves out keys it has no
// name for.
TEST_F(WindowInterface, ReportsTheKeys) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> keys = {
      {"1", {"down 1", "up 1"}},
      {"9", {"down 9", "up 9"}},
      {"0", {"down 0", "up 0"}},
      {"KP_2", {"down 2", "up 2"}},
      {"Tab", {"down Tab", "up Tab"}},
      {"space", {"down Space", "up Space"}},
      {"Left", {"down Left", "up Left"}},
      {"Prior", {"down PageUp", "up PageUp"}},
      {"Right", {"down Right", "up Right"}},
      {"Next", {"down PageDown", "up PageDown"}},
      {"s", {"down s", "up s"}},
      {"ctrl+o", {"down ctrl+o", "up ctrl+o"}},
      {"F1", {"down F1", "up F1"}},
      {"question", {"down shift+?", "up shift+?"}},
      {"Escape", {"down Esc", "up Esc"}},
      {"F11", {"down F11", "up F11"}},
      {"alt+Return", {"down alt+Enter", "up alt+Enter"}},
      {"Shift_L", {}},
      {"Return", {"down Enter", "up Enter"}},
      {"KP_Enter", {"down Enter", "up Enter"}},
  };
  std::vector<std::string> expected;
  for (const auto& [key, reported] : keys) {
    PressKey(display, id, key);
    expected.insert(expected.end(), reported.begin(), reported.end());
  }
  EXPECT_EQ(Collect(expected.size()), expected);
}

// A left click is reported as where it fell in the 4:3 picture, in fractions
// of its width and height: on the picture or on the black around it.
TEST_F(WindowInterface, ReportsClicksInThePicture) {
  AwaitSize(960, 720);
  ClickAt(display, id, 480, 360, 1);
  ClickAt(display, id, 0, 0, 1);
  EXPECT_EQ(Collect(2), (std::vector<std::string>{"click at 0.5000,0.5000", "click at 0.0000,0.0000"}));
  // Wider (and all of it on the desktop): the picture is 960x720 in the
  // middle, 120 pixels of black each side.
  MoveWindow(display, id, 0, 0);
  ResizeWindow(display, id, 1200, 720);
  AwaitSize(1200, 720);
  ClickAt(display, id, 1079, 719, 1);  // 959 / 960, 719 / 720, in whole ten-thousandths
  ClickAt(display, id, 60, 100, 1);    // -60 / 960, 100 / 720
  EXPECT_EQ(Collect(2), (std::vector<std::string>{"click at 0.9989,0.9986", "click at -0.0625,0.1388"}));
  // Integer scaling places the picture anew: no pair of blocks within 3 %
  // of 4:3 fits the 300x100 canvas in 1200x720 (x/y would have to lie in
  // 0.431..0.458), so 7 rows a row, 700 high, 933 wide at 133,10.
  SetWindowScaling(*window, WindowScaling::integer);
  ClickAt(display, id, 133, 10, 1);
  ClickAt(display, id, 1065, 709, 1);  // 932 / 933, 699 / 700
  EXPECT_EQ(Collect(2), (std::vector<std::string>{"click at 0.0000,0.0000", "click at 0.9989,0.9985"}));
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
    PumpWindow(*window);
    return finished = drop.Step() || finished;
  }));
}

}  // namespace
}  // namespace retroview::testing
