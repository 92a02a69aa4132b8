#pragma once
// The colour spaces the palette choice works in: sRGB bytes as the picture
// and the screen hold them, linear light (where colours mix as the eye mixes
// neighbouring pixels) and Oklab (where distances follow what the eye sees).
#include <array>
#include <cstdint>

#include "render/portable_math.h"
#include "render/srgb.h"

namespace retroview {

struct Lab {
  float l = 0, a = 0, b = 0;
};

struct Linear {
  float r = 0, g = 0, b = 0;
};

inline float SquaredDistance(const Lab& p, const Lab& q) {
  const float dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
  return dl * dl + da * da + db * db;
}

// A byte's linear light, 0..1.
inline const std::array<float, 256>& LinearOfByte() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> values{};
    for (int v = 0; v < 256; ++v) values[size_t(v)] = float(SrgbDecode(v / 255.0));
    return values;
  }();
  return table;
}

inline Linear LinearOf(const uint8_t* rgb) {
  const std::array<float, 256>& linear = LinearOfByte();
  return {linear[rgb[0]], linear[rgb[1]], linear[rgb[2]]};
}

// Linear light to Oklab; values outside 0..1 (a target pushed past the
// gamut by the error it carries) keep their meaning, cube roots of negative
// numbers included.
// The way there: the three cone responses of a colour, then their cube
// roots, then Oklab of those roots.
struct ConeResponses {
  float l = 0, m = 0, s = 0;
};

inline ConeResponses ConeResponsesOf(const Linear& c) {
  return {0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b,
          0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b,
          0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b};
}

inline Lab OklabOfConeRoots(const ConeResponses& root) {
  const float l = root.l, m = root.m, s = root.s;
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

inline Lab OklabOf(const Linear& c) {
  const ConeResponses cones = ConeResponsesOf(c);
  return OklabOfConeRoots({CubeRoot(cones.l), CubeRoot(cones.m), CubeRoot(cones.s)});
}

inline Linear LinearOfOklab(const Lab& c) {
  const float l = c.l + 0.3963377774f * c.a + 0.2158037573f * c.b;
  const float m = c.l - 0.1055613458f * c.a - 0.0638541728f * c.b;
  const float s = c.l - 0.0894841775f * c.a - 1.2914855480f * c.b;
  const float l3 = l * l * l, m3 = m * m * m, s3 = s * s * s;
  return {4.0767416621f * l3 - 3.3077115913f * m3 + 0.2309699292f * s3,
          -1.2684380046f * l3 + 2.6097574011f * m3 - 0.3413193965f * s3,
          -0.0041960863f * l3 - 0.7034186147f * m3 + 1.7076147010f * s3};
}

// 0xRRGGBB as the screen shows a colour.
inline Linear LinearOfRgb(uint32_t rgb) {
  const uint8_t bytes[3] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
  return LinearOf(bytes);
}

// The relative luminance of linear light.
inline float Luminance(const Linear& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

}  // namespace retroview
