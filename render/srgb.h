#pragma once
// The sRGB transfer curve, the one way every part of the viewer takes stored
// colour values into linear light (where pixels mix as the eye mixes them)
// and back. Made of the portable powers, so that the browser's core and the
// native viewer round every average the same way.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/portable_math.h"

namespace retroview {

// Stored value 0..1 to linear light 0..1.
inline double SrgbDecode(double c) { return c <= 0.04045 ? c / 12.92 : PowerTwelveFifths((c + 0.055) / 1.055); }

// Linear light 0..1 to the stored value 0..1.
inline double SrgbEncode(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * PowerFiveTwelfths(c) - 0.055; }

// Linear light to the nearest byte; light beyond 0..1 (an average a last bit
// past white) is held to the ends.
inline uint8_t SrgbByteOfLinear(double linear) {
  return static_cast<uint8_t>(std::lround(255.0 * SrgbEncode(std::clamp(linear, 0.0, 1.0))));
}

}  // namespace retroview
