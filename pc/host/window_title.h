#pragma once
// The titles of the program's windows: "retroview — PART — PART", so that
// every window of it reads alike in the desktop's task list.
#include <initializer_list>
#include <string>
#include <string_view>

#include "format/screens.h"

namespace retroview {

inline std::string WindowTitle(std::initializer_list<std::string_view> parts) {
  std::string title = "retroview";
  for (const std::string_view part : parts) title.append(" \u2014 ").append(part);
  return title;
}

// "VGA 640x480": the adapter and the size of its screen.
inline std::string ScreenOfTitle(const ScreenFacts& screen) {
  return std::string(screen.adapter) + " " + std::to_string(screen.width_px) + "x" + std::to_string(screen.height_px);
}

}  // namespace retroview
