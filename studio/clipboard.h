#pragma once
// The desktop's clipboard, reached through the program that holds a picture
// on it: wl-copy on Wayland, xclip on X11.
#include <cstdint>
#include <string>
#include <vector>

namespace retroview {

// Puts the PNG on the clipboard. Returns the program that holds it
// ("xclip"), or "" with `why_not`.
std::string CopyPngToClipboard(const std::vector<uint8_t>& png, std::string& why_not);

}  // namespace retroview
