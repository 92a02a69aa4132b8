#pragma once
// The screen as an indexed GIF: one frame at the mode's own size, the
// colours the screen shows now as the colour table in colour-number order
// (2, 16 or 256 entries), each pixel its colour number. The screen
// descriptor's aspect byte gives the pixels' shape (4H:3W, as near as its
// sixty-fourths come), for the viewers that honour it.
#include <cstdint>
#include <vector>

#include "pc/hardware/video_adapter.h"

namespace retroview {

// GIF's aspect byte for a pixel of the screen's: (byte + 15) / 64 is the
// pixel's width over its height.
uint8_t GifAspectByte(int width_px, int height_px);

// The file's bytes. Throws std::invalid_argument outside a graphics mode,
// std::runtime_error when giflib refuses.
std::vector<uint8_t> ScreenGif(const VideoAdapter& adapter);

}  // namespace retroview
