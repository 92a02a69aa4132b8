/*
 * Builds the screen's part of the window title, its colour count last.
 */
#include "pc/host/monitor.h"

#include "pc/host/window_title.h"

namespace retroview {

std::string WindowTitleOfScreen(const ScreenFacts& screen) {
  return ScreenOfTitle(screen) + ", " + std::to_string(screen.num_colors) + " colours";
}

}  // namespace retroview
