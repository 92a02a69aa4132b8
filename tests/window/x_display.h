#pragma once
// A private X display for the window tests and what a person (or a window
// manager) does with it: find the viewer's window, look at it, press a key,
// resize it, close it. Screenshots come from outside the viewer (xwd), keys
// from xdotool, as a user's desktop would deliver them.
#include <sys/types.h>

struct _XDisplay;

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace retroview::testing {

// A command found on PATH, as a shell would find it; throws
// std::runtime_error naming the script that installs it where it is missing.
std::string Tool(const std::string& name);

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

  // The environment changes that make a program show its windows here and
  // nowhere else: this DISPLAY, no Wayland, no video driver chosen for SDL.
  // (The viewer's own settings are unset for every program the tests start.)
  std::map<std::string, std::optional<std::string>> ClientEnvironment() const {
    return {{"DISPLAY", name_}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
  }

  // Stops the server now, as the end of a desktop session does; its clients'
  // connections break.
  void Stop();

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
// The same among the windows of process `pid` alone: a window of a viewer that
// has just ended may still be listed until the display server has taken
// its leave, and is gone before it can be looked at.
std::optional<std::string> FindWindowOf(const VirtualDisplay& display, pid_t pid, const std::string& title_prefix);
std::string WindowTitle(const VirtualDisplay& display, const std::string& window);
// Throws std::runtime_error when the window cannot be captured.
Capture CaptureWindow(const VirtualDisplay& display, const std::string& window);
// For a look inside a wait: nothing (and the reason) where the window cannot
// be captured just now, as while a window manager resizes or moves it.
std::optional<Capture> TryCaptureWindow(const VirtualDisplay& display, const std::string& window, std::string& why);
void PressKey(const VirtualDisplay& display, const std::string& window, const std::string& key);
// Presses and lets go of the keys one after the other, at once (as a fast
// typist does, within one look of the program at its window).
void PressKeys(const VirtualDisplay& display, const std::string& window, const std::vector<std::string>& keys);
// Gives the window the input focus and types the keys there as the keyboard
// does (the XTEST extension), for programs that refuse the synthetic events
// PressKey sends, as xterm does unless told otherwise.
void TypeWithFocus(const VirtualDisplay& display, const std::string& window, const std::vector<std::string>& keys);
// A key pressed and held, and let go again.
void HoldKey(const VirtualDisplay& display, const std::string& window, const std::string& key);
void ReleaseKey(const VirtualDisplay& display, const std::string& window, const std::string& key);
// Moves the pointer to (x, y) in the window and clicks `button` there (1
// left, 3 right), as a user's mouse does.
void ClickAt(const VirtualDisplay& display, const std::string& window, int x, int y, int button);
// Moves the pointer to (x, y) in the window.
void MovePointer(const VirtualDisplay& display, const std::string& window, int x, int y);
// Presses the left button at (x0, y0) in the window, moves the pointer to
// (x1, y1) in two steps and lets go there, as a user's drag does.
void DragWithPointer(const VirtualDisplay& display, const std::string& window, int x0, int y0, int x1, int y1);
void MoveWindow(const VirtualDisplay& display, const std::string& window, int x, int y);
void ResizeWindow(const VirtualDisplay& display, const std::string& window, int width, int height);
// Lays another window (all red) over the window for a moment, as a window
// dragged across it would, and takes it away again.
void CoverForAMoment(const VirtualDisplay& display, const std::string& window);
// Asks the window to close as a window manager does for its close button
// (WM_DELETE_WINDOW).
void RequestClose(const VirtualDisplay& display, const std::string& window);

// A small window manager (evilwm) on the display for as long as this lives:
// bare Xvfb has none, and fullscreen is a state a window manager grants.
class WindowManager {
 public:
  // Throws std::runtime_error when it does not come up.
  explicit WindowManager(const VirtualDisplay& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  pid_t pid_ = -1;
};

// A window manager of the smallest kind, on the display for as long as this
// lives: it keeps every window it maps at `width` x `height`, whatever size
// the window asks for (moves it grants), and grants no state, fullscreen
// included, as small window managers do.
class RefusingWindowManager {
 public:
  // Throws std::runtime_error when it does not come up.
  RefusingWindowManager(const VirtualDisplay& display, int width, int height);
  ~RefusingWindowManager();
  RefusingWindowManager(const RefusingWindowManager&) = delete;
  RefusingWindowManager& operator=(const RefusingWindowManager&) = delete;

 private:
  pid_t pid_ = -1;
};

// The names of the window's _NET_WM_STATE atoms (_NET_WM_STATE_FULLSCREEN
// and the like), as the window manager keeps them.
std::vector<std::string> WindowStates(const VirtualDisplay& display, const std::string& window);

// The window's name as desktops that follow EWMH read it (_NET_WM_NAME, in
// UTF-8); "" when it has none.
std::string WindowNetName(const VirtualDisplay& display, const std::string& window);

// Watches a window's name (_NET_WM_NAME) from a connection of its own,
// every change from the moment it begins, none missed: X tells each one as
// it is made, in order. Where several were made before they are looked at,
// the last name is the one that can be read, and how many there were.
class TitleWatch {
 public:
  TitleWatch(const VirtualDisplay& display, const std::string& window);  // throws std::runtime_error
  ~TitleWatch();
  TitleWatch(const TitleWatch&) = delete;
  TitleWatch& operator=(const TitleWatch&) = delete;

  std::string Title();  // the name now

  struct Change {
    int count = 0;  // names given since the change seen before (at least one)
    std::string title;
  };
  // Waits up to `patience_ms` for the name to change: how many times it
  // did, and the name after them; nothing if it did not.
  std::optional<Change> Next(int patience_ms);

 private:
  void TakeEvents();
  _XDisplay* x_ = nullptr;
  unsigned long window_ = 0, name_atom_ = 0;
  std::vector<unsigned long> changes_;  // the request serial each change was made after
};

// Drags a file onto a window and drops it there, as a file manager does
// (the XDND protocol, offering the file as text/uri-list). The window's
// owner must answer between the steps, so the drop goes one step at a time.
class FileDrop {
 public:
  // Throws std::runtime_error when the display cannot be opened.
  FileDrop(const VirtualDisplay& display, const std::string& window, const std::string& path);
  ~FileDrop();
  FileDrop(const FileDrop&) = delete;
  FileDrop& operator=(const FileDrop&) = delete;

  // Takes the window's answers and sends what is due; true once the window
  // has said that it took the drop.
  bool Step();

 private:
  enum class Stage { entered, dropped, finished };
  void Send(unsigned long type, long second, long third, long fourth, long fifth);
  _XDisplay* x_ = nullptr;
  unsigned long target_ = 0, source_ = 0;
  std::string uri_list_;
  Stage stage_ = Stage::entered;
};

// Watches the display from a connection of its own for windows made on it and
// windows put on the screen (mapped). A window made and never mapped is
// never seen by a user.
class WindowWatch {
 public:
  explicit WindowWatch(const VirtualDisplay& display);  // throws std::runtime_error
  ~WindowWatch();
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;

  int Created();  // top-level windows made since the watch began
  int Mapped();   // top-level windows mapped since the watch began

 private:
  void TakeEvents();
  _XDisplay* x_ = nullptr;
  int created_ = 0, mapped_ = 0;
};

}  // namespace retroview::testing
