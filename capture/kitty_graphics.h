#pragma once
// The screen as an image in the kitty graphics protocol: 24-bit RGB pixels,
// every screen pixel a block of `block.x` x `block.y`, deflated (o=z) and
// base64 in chunks of 4096 bytes (the most one escape may carry), shown at
// the cursor. The
// colours are exact. The terminal is asked not to answer (q=2), so that no
// reply lands among the keys, and not to move the cursor (C=1).
#include <string>

#include "capture/indexed_image.h"
#include "format/screens.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {

inline constexpr size_t kKittyChunkBytes = 4096;

// The escapes, from the first ESC _ G to the last ESC \. Throw
// std::invalid_argument for an empty picture or blocks below 1.
std::string KittyImage(const IndexedImage& image, BlockFactors block);
// Where the picture lies: over the text, as the terminal places images
// unless told otherwise, or under it and under cells of a background colour
// of their own, so that lines of text written over it (a message in
// reverse video) show.
enum class KittyLayer { over_text, under_text };

// 0xRRGGBB a pixel, rows `stride` pixels apart.
std::string KittyRgb(const uint32_t* rgb, int width, int height, size_t stride, BlockFactors block,
                     KittyLayer layer = KittyLayer::over_text);

// The adapter's screen in its own colours; throws outside a graphics mode too.
inline std::string KittyScreen(const VideoAdapter& adapter, BlockFactors block) {
  return KittyImage(ImageOfScreen(adapter), block);
}

}  // namespace retroview
