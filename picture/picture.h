#pragma once
// A picture as the picture library holds it: rows top to bottom, three bytes
// (red, green, blue) a pixel, the layout of an RGB file's pixels.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace retroview {

struct PictureSize {
  int width_px = 0;
  int height_px = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

struct Picture {
  int width_px = 0;
  int height_px = 0;
  std::vector<uint8_t> rgb;  // 3 * width_px * height_px bytes
};

// Everything that stops reading or converting a picture: bad input, a refused
// size, no memory. The message says what is wrong; the caller puts the file's
// name before it.
struct PictureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reading stopped because a signal came that ends the process.
struct PictureInterrupted {};

// "640x480".
std::string SizeText(long long width_px, long long height_px);

// Throws unless width x height fits the RGB file's header.
void CheckSideLimits(long long width_px, long long height_px, const char* what);

// Makes room for a picture of the given size, with a clear error if the
// machine has not got the memory.
void ReservePicture(Picture& picture, int width_px, int height_px);

}  // namespace retroview
