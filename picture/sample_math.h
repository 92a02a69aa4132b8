#pragma once
// Bringing samples of other depths to the 0..255 of the RGB file.

#include <cstdint>

namespace retroview {

// round(value * 255 / max_value), halves rounded up.
inline uint8_t ScaleToByte(uint32_t value, uint32_t max_value) {
  const uint64_t numerator = uint64_t(value) * 255 * 2 + max_value;
  return uint8_t(numerator / (uint64_t(max_value) * 2));
}

// A 16-bit sample, round(value * 255 / 65535). As 65535 = 255 * 257 this is
// round(value / 257), and value / 257 never ends in exactly one half.
inline uint8_t Scale16ToByte(uint32_t value) { return uint8_t((value + 128) / 257); }

// A colour sample with its alpha, both out of max_value, composited over
// black and brought to 0..255: round(colour * alpha * 255 / max_value^2).
inline uint8_t CompositeOverBlack(uint32_t color, uint32_t alpha, uint32_t max_value) {
  const uint64_t max_squared = uint64_t(max_value) * max_value;
  const uint64_t numerator = uint64_t(color) * alpha * 255 * 2 + max_squared;
  return uint8_t(numerator / (max_squared * 2));
}

}  // namespace retroview
