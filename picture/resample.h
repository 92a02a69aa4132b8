#pragma once
// Scaling a picture: each axis on its own, shrinking by the area average of
// the source pixels an output pixel covers, enlarging bilinearly.

#include "picture/picture.h"

namespace retroview {

// Both sizes at least 1x1.
Picture ResizePicture(const Picture& source, int width_px, int height_px);

}  // namespace retroview
