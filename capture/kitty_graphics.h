#pragma once
// The screen as an image in the kitty graphics protocol: 24-bit RGB pixels,
// every screen pixel a block of `block.x` x `block.y`, base64 in chunks of
// 4096 bytes (the most one escape may carry), shown at the cursor. The
// colours are exact. The terminal is asked not to answer (q=2), so that no
// reply lands among the keys, and not to move the cursor (C=1).
#include <string>

#include "format/screens.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {

inline constexpr size_t kKittyChunkBytes = 4096;

// The escapes, from the first ESC _ G to the last ESC \. Throws
// std::invalid_argument outside a graphics mode or for blocks below 1.
std::string KittyScreen(const VideoAdapter& adapter, BlockFactors block);

}  // namespace retroview
