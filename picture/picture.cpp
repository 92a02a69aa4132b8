#include "picture/picture.h"

#include <new>

#include "format/rgb_header.h"

namespace retroview {

std::string SizeText(long long width_px, long long height_px) {
  return std::to_string(width_px) + "x" + std::to_string(height_px);
}

void CheckSideLimits(long long width_px, long long height_px, const char* what) {
  if (width_px > kMaxRgbSidePx || height_px > kMaxRgbSidePx) {
    throw PictureError(std::string(what) + " is " + SizeText(width_px, height_px) +
                       ", larger than an RGB file holds (at most " + std::to_string(kMaxRgbSidePx) + " either way)");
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
    picture.rgb.reserve(RgbPixelBytes(width_px, height_px));
  } catch (const std::bad_alloc&) {
    throw PictureError("not enough memory for a " + SizeText(width_px, height_px) + " picture");
  }
}

}  // namespace retroview
