#pragma once
// A private X display for the window tests and what a person (or a window
// manager) does with it: find the viewer's window, look at it, press a key,
// resize it, close it. Screenshots come from outside the viewer (xwd), keys
// from xdotool, as a user's desktop would deliver them.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace retroview::testing {

// Xvfb on a display number of its own choosing (so parallel runs never
// collide), stopped by the destructor.
class VirtualDisplay {
 public:
  // Throws std::runtime_error when the server does not come up.
  VirtualDisplay(int width, int height);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }  // ":N", for DISPLAY

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A screenshot of one window: 0xRRGGBB per pixel, row by row.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// Reads an xwd dump of a TrueColor window; throws std::runtime_error on a
// form it does not know.
Capture ParseXwd(const std::string& bytes);
void WritePng(const std::string& path, const Capture& capture);

// The id of the first shown window whose title starts with `title_prefix`.
std::optional<std::string> FindWindow(const VirtualDisplay& display, const std::string& title_prefix);
std::string WindowTitle(const VirtualDisplay& display, const std::string& window);
// Throws std::runtime_error when the window cannot be captured.
Capture CaptureWindow(const VirtualDisplay& display, const std::string& window);
void PressKey(const VirtualDisplay& display, const std::string& window, const std::string& key);
// A key pressed and held, and let go again.
void HoldKey(const VirtualDisplay& display, const std::string& window, const std::string& key);
void ReleaseKey(const VirtualDisplay& display, const std::string& window, const std::string& key);
// Moves the pointer to (x, y) in the window and clicks `button` there (1
// left, 3 right), as a user's mouse does.
void ClickAt(const VirtualDisplay& display, const std::string& window, int x, int y, int button);
void MoveWindow(const VirtualDisplay& display, const std::string& window, int x, int y);
void ResizeWindow(const VirtualDisplay& display, const std::string& window, int width, int height);
// Lays another window (all red) over the window for a moment, as a window
// dragged across it would, and takes it away again.
void CoverForAMoment(const VirtualDisplay& display, const std::string& window);
// Asks the window to close as a window manager does for its close button
// (WM_DELETE_WINDOW).
void RequestClose(const VirtualDisplay& display, const std::string& window);

}  // namespace retroview::testing
