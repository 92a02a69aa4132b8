#pragma once
// The display server seen by a client of its own, as a person at the screen
// sees it: when a window appears, and what it shows. The root window is
// painted a colour the two- and sixteen-colour screens never show (their
// magentas are #AA00AA and #FF55FF), so a window that shows the
// desktop behind it (mapped, nothing drawn into it yet) can be told from one
// that shows a frame, even an all-black one.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace retroview::bench {

inline constexpr uint32_t kDesktopRgb = 0xFF00FF;

// Between two looks at a window being timed: often enough to time a frame
// closely, seldom enough to leave the display server to the viewer.
inline constexpr std::chrono::milliseconds kLookInterval{1};

// The milliseconds since `start`, when a look was taken.
inline double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct DisplayWatch;  // owns the connection
struct DisplayWatchCloser {
  void operator()(DisplayWatch* watch) const;
};
using DisplayWatchHandle = std::unique_ptr<DisplayWatch, DisplayWatchCloser>;

// Connects to $DISPLAY, paints the desktop, and watches for windows mapped
// on it. Throws std::runtime_error when there is no display.
DisplayWatchHandle WatchDisplay();

// Forgets the window events so far.
void ForgetEvents(DisplayWatch& watch);

// The next top-level window mapped before `deadline`.
std::optional<unsigned long> AwaitMappedWindow(DisplayWatch& watch, std::chrono::steady_clock::time_point deadline);

// What a band of the window's rows shows, 0xRRGGBB row by row.
struct WindowLook {
  int width = 0, height = 0;  // the window's
  int top = 0, rows = 0;      // the band's
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y - top) * static_cast<size_t>(width) + x]; }
};

// `rows` rows from `top` (clipped to the window; rows < 0: all of it).
// Every look makes the display server copy pixels, and the server is the
// one the viewer draws through: a single row costs it next to nothing, the
// whole window a good part of a frame. Nothing when the window is gone.
std::optional<WindowLook> LookAtWindow(DisplayWatch& watch, unsigned long window, int top = 0, int rows = -1);

// Presses and lets go the key of the X keysym `key` ("7", "Escape") in the
// window, sent to it as a desktop's tools send keys to a window.
void SendKey(DisplayWatch& watch, unsigned long window, const char* key);

}  // namespace retroview::bench
