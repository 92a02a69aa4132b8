#include "pc/window.h"

// Placeholder until the SDL monitor lands: no window can be had.
namespace retroview {

struct Window {};

void WindowCloser::operator()(Window* window) const { delete window; }

WindowHandle OpenWindow(const VideoAdapter&, const std::string&, MonitorTint, std::string& why_not) {
  why_not = "this build has no window support";
  return nullptr;
}

void PresentWindow(Window&, const VideoAdapter&) {}

WindowInput PumpWindow(Window&, const VideoAdapter&) { return {}; }

}  // namespace retroview
