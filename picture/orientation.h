#pragma once
// Cameras and phones store a photo as the sensor saw it and record in its
// Exif data which way up it was held. Viewers turn it upright; so must the
// converter, or every portrait photo from a phone lies on its side.

#include <cstddef>
#include <cstdint>

#include "picture/picture.h"

namespace retroview {

// The Exif orientation (1 to 8) in the payload of a JPEG APP1 segment, or 1
// (as stored) when the payload holds none or is damaged.
int ExifOrientation(const uint8_t* payload, size_t size);

// Whether the orientation turns the picture a quarter, so that its width
// and height trade places.
constexpr bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Turns and mirrors the picture as the orientation says, into upright.
void ApplyOrientation(Picture& picture, int orientation);

}  // namespace retroview
