#pragma once
// A text mode's screen in the forms text art is kept in: the period's ANSI
// escape codes (.ans), the text buffer's bytes (.bin) and XBin (.xb), each
// with what a reader needs to show it as it was (a SAUCE record of the width,
// the font and the background setting; XBin carries its font and palette).
#include <cstdint>
#include <string>
#include <vector>

#include "pc/hardware/video_adapter.h"

namespace retroview {

// Each throws std::invalid_argument for a screen that is not a text mode's.
// `title` goes into the SAUCE record (its first 35 bytes).
std::vector<uint8_t> ScreenAnsi(const VideoAdapter& screen, const std::string& title);
std::vector<uint8_t> ScreenBin(const VideoAdapter& screen, const std::string& title);
std::vector<uint8_t> ScreenXbin(const VideoAdapter& screen);

}  // namespace retroview
