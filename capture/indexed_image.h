#pragma once
// A picture of at most 256 colours as the terminal encoders take it: a
// colour number a pixel, rows `stride` apart (so that a part of a larger
// picture needs no copy), and what each number shows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "pc/hardware/video_adapter.h"

namespace retroview {

struct IndexedImage {
  int width = 0, height = 0;
  size_t stride = 0;
  const uint8_t* pixels = nullptr;
  std::array<uint32_t, 256> colors{};  // 0xRRGGBB

  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * stride + static_cast<size_t>(x)]; }
};

// The adapter's screen in its own colours. Throws std::invalid_argument
// outside a graphics mode.
inline IndexedImage ImageOfScreen(const VideoAdapter& adapter) {
  const int width = adapter.width_px, height = adapter.height_px;
  if (width <= 0 || height <= 0 || adapter.memory.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
    throw std::invalid_argument("a terminal picture needs a graphics mode");
  return {width, height, static_cast<size_t>(width), adapter.memory.data(), adapter.screen_colors};
}

}  // namespace retroview
