#pragma once
// The distinct colours of a picture in the order they are met, so that work
// done once for each colour (its dither pattern) can be done for all of them
// at once, on several threads, before the picture is drawn.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace retroview {

// A table of open addressing on 24-bit colours (key: the colour plus one, 0
// empty) takes a colour to this slot: the top bits of the key times an odd
// constant, which spreads keys that differ in any channel. `size` is a
// power of two.
inline size_t ColorSlot(uint32_t key, size_t size) {
  return size_t((uint64_t{key} * 0x9E3779B97F4A7C15u) >> 32) & (size - 1);
}

struct MetColors {
  std::vector<uint32_t> colors;  // 0xRRGGBB, each once
  std::vector<uint32_t> keys;    // the table, kept at most half full
  uint32_t last_key = 0;         // the previous pixel's, which the next one often repeats
  bool overflowed = false;       // more than kMostMetColors: `colors` is cleared and left so
};

// About four screens of 640x480 in distinct colours (4 MiB of colours and 8
// of table): past that, the patterns are made as their colours are met.
inline constexpr size_t kMostMetColors = size_t{1} << 20;

// Adds the row's colours (three bytes a pixel) not met before.
void AddMetColors(MetColors& met, const uint8_t* rgb, int num_pixels);

}  // namespace retroview
