#pragma once
// The ordered-dither thresholds every renderer uses: the recursive 8x8 Bayer
// matrix, stored row by row. The table row follows the screen column, so on
// the screen the pattern is the transpose of the matrix as usually printed:
// (x = 1, y = 0) takes 48, (x = 0, y = 1) takes 32.
#include <array>
#include <cstdint>

namespace retroview {

inline constexpr std::array<uint8_t, 64> DitherMatrix = {
    0,  32, 8,  40, 2,  34, 10, 42,  //
    48, 16, 56, 24, 50, 18, 58, 26,  //
    12, 44, 4,  36, 14, 46, 6,  38,  //
    60, 28, 52, 20, 62, 30, 54, 22,  //
    3,  35, 11, 43, 1,  33, 9,  41,  //
    51, 19, 59, 27, 49, 17, 57, 25,  //
    15, 47, 7,  39, 13, 45, 5,  37,  //
    63, 31, 55, 23, 61, 29, 53, 21,
};

// The threshold of the pixel at column x, row y (both never negative).
constexpr int DitherThreshold(int x, int y) { return DitherMatrix[(x & 7) * 8 + (y & 7)]; }

}  // namespace retroview
