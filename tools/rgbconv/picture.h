#pragma once
// The converter's picture: the whole image in memory, rows top to bottom,
// three bytes (red, green, blue) a pixel. Unlike the viewer, the converter
// needs the whole picture at once to scale it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rgbconv {

// The RGB file stores width and height as signed 16-bit numbers.
inline constexpr int kMaxSidePx = 32767;

struct Picture {
  int width_px = 0;
  int height_px = 0;
  std::vector<uint8_t> rgb;  // 3 * width_px * height_px bytes
};

// Everything that stops a conversion: bad input, a refused size, a failed
// write. The message says what is wrong; main puts the file name before it.
struct ConvertError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws unless width x height fits the RGB file's header.
void CheckSideLimits(long long width_px, long long height_px, const char* what);

// Makes room for a picture of the given size, with a clear error if the
// machine has not got the memory.
void ReservePicture(Picture& picture, int width_px, int height_px);

}  // namespace rgbconv
