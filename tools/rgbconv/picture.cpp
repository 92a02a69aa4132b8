#include "tools/rgbconv/picture.h"

#include <new>

namespace rgbconv {

void CheckSideLimits(long long width_px, long long height_px, const char* what) {
  if (width_px > kMaxSidePx || height_px > kMaxSidePx) {
    throw ConvertError(std::string(what) + " is " + std::to_string(width_px) + "x" +
                       std::to_string(height_px) +
                       ", larger than an RGB file holds (at most 32767 either way)");
  }
}

void ReservePicture(Picture& picture, int width_px, int height_px) {
  picture.width_px = width_px;
  picture.height_px = height_px;
  picture.rgb.clear();
  try {
    // Reserved, not filled: a decoder appends rows as they come, so a file
    // whose header promises a huge picture but holds little data does not
    // make the process touch gigabytes before the data runs out.
    picture.rgb.reserve(size_t(3) * size_t(width_px) * size_t(height_px));
  } catch (const std::bad_alloc&) {
    throw ConvertError("not enough memory for a " + std::to_string(width_px) + "x" +
                       std::to_string(height_px) + " picture");
  }
}

}  // namespace rgbconv
