#pragma once
#include <cstdint>

namespace retroview {

// The 6-bit EGA colour value of a colour of four levels a channel (0..3):
// level 1 sets the channel's one-third bit (red 32, green 16, blue 8), level
// 2 its two-thirds bit (red 4, green 2, blue 1), level 3 both.
constexpr uint8_t EgaColorValue(uint8_t r, uint8_t g, uint8_t b) {
  constexpr uint8_t kRed[4] = {0, 32, 4, 36};
  constexpr uint8_t kGreen[4] = {0, 16, 2, 18};
  constexpr uint8_t kBlue[4] = {0, 8, 1, 9};
  return static_cast<uint8_t>(kRed[r & 3] + kGreen[g & 3] + kBlue[b & 3]);
}

}  // namespace retroview
