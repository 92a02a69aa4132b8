#pragma once
// The desktop's clipboard, reached through the program that holds a picture
// on it: wl-copy on Wayland, xclip on X11.
#include <cstdint>
#include <string>
#include <vector>

#include "io/result.h"

namespace retroview {

// Puts the PNG on the clipboard. Gives the program that holds it ("xclip").
Result<std::string> CopyPngToClipboard(const std::vector<uint8_t>& png);

}  // namespace retroview
