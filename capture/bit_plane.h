#pragma once
// One bit of every colour number of a row, eight pixels a byte with the
// leftmost pixel in the high bit: how the two-colour modes' memory, each
// plane of the sixteen-colour modes and PCX's planes lay pixels out.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace retroview {

constexpr size_t BitPlaneRowBytes(int width_px) { return (static_cast<size_t>(width_px) + 7) / 8; }

// Writes BitPlaneRowBytes(width_px) bytes at `out`; the bits past the last
// pixel are 0.
inline void PackBitPlaneRow(const uint8_t* colors, int width_px, int bit, uint8_t* out) {
  std::fill(out, out + BitPlaneRowBytes(width_px), uint8_t{0});
  for (int x = 0; x < width_px; ++x)
    if ((colors[x] >> bit) & 1) out[x / 8] = static_cast<uint8_t>(out[x / 8] | (0x80 >> (x % 8)));
}

// Two bits a pixel, four pixels a byte with the leftmost pixel in the top two
// bits: CGA's four-colour memory and the PCX of it. Writes (width_px + 3) / 4
// bytes.
constexpr size_t TwoBitRowBytes(int width_px) { return (static_cast<size_t>(width_px) + 3) / 4; }

inline void PackTwoBitRow(const uint8_t* colors, int width_px, uint8_t* out) {
  std::fill(out, out + TwoBitRowBytes(width_px), uint8_t{0});
  for (int x = 0; x < width_px; ++x)
    out[x / 4] = static_cast<uint8_t>(out[x / 4] | ((colors[x] & 3) << (6 - 2 * (x % 4))));
}

}  // namespace retroview
