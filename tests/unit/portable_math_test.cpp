// The cube root and powers the palette choice takes, built of arithmetic
// that every machine rounds alike: checked against exact values, against
// the maths library's own functions over their whole working range, and at
// the ends of the double's range where a careless step overflows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "render/palette/color_space.h"
#include "render/portable_math.h"

namespace retroview {
namespace {

// Within `ulps` units in the last place of the exact value (libm's, or a
// long double's cube root, which is good to far more bits than a double).
void ExpectNear(double got, long double exact, double ulps) {
  const double e = static_cast<double>(exact);
  EXPECT_LE(std::fabs(got - e), ulps * (std::nextafter(std::fabs(e), HUGE_VAL) - std::fabs(e))) << got << " vs " << e;
}

TEST(PortableMath, CubeRootOfDoubles) {
  const struct {
    const char* name;
    double x;
  } cases[] = {
      {"one", 1},
      {"an exact cube", 27},
      {"a large exact cube", 1e300},
      {"a negative cube", -8},
      {"a tenth's cube", 0.001},
      {"just below one", 0.9999999999999999},
      {"the smallest normal", std::numeric_limits<double>::min()},
      {"a subnormal", 1e-310},
      {"the smallest subnormal", std::numeric_limits<double>::denorm_min()},
      {"the largest double", std::numeric_limits<double>::max()},
      {"the largest negative", -std::numeric_limits<double>::max()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(CubeRoot(c.x), std::cbrt(static_cast<long double>(c.x)), 4);
  }
}

TEST(PortableMath, CubeRootKeepsZeroAndTheNonFinite) {
  EXPECT_EQ(CubeRoot(0.0), 0.0);
  EXPECT_TRUE(std::signbit(CubeRoot(-0.0)));
  EXPECT_EQ(CubeRoot(HUGE_VAL), HUGE_VAL);
  EXPECT_EQ(CubeRoot(-HUGE_VAL), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(CubeRoot(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(CubeRoot(0.0f), 0.0f);
}

// Over the exponents a double has, at random mantissas.
TEST(PortableMath, CubeRootAcrossTheRange) {
  std::mt19937_64 random(19);
  for (int i = 0; i < 200000; ++i) {
    const double mantissa = 1 + static_cast<double>(random() >> 11) * 0x1p-53;
    const double x = std::ldexp(mantissa, static_cast<int>(random() % 2098) - 1074);
    if (x == 0 || !std::isfinite(x)) continue;
    const double root = CubeRoot(x);
    const long double exact = std::cbrt(static_cast<long double>(x));
    if (std::fabs(root - static_cast<double>(exact)) > 4 * std::fabs(std::nextafter(root, 0.0) - root)) {
      ADD_FAILURE() << "the cube root of " << x << " is " << root << ", not " << static_cast<double>(exact);
      return;
    }
  }
}

// The float root is the float nearest the exact root, on the floats the
// Oklab conversion meets (-1..2 covers colours pushed past the gamut), every
// 61st of them down to a millionth, either sign.
TEST(PortableMath, CubeRootOfFloatsIsTheNearestFloat) {
  auto bits_of = [](float x) {
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
  };
  const struct {
    const char* name;
    float from, to;
  } cases[] = {{"positive", 1e-6f, 2.0f}, {"negative", -1e-6f, -1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t bits = bits_of(c.from); bits <= bits_of(c.to); bits += 61) {
      float x = 0;
      std::memcpy(&x, &bits, sizeof x);
      const float nearest = static_cast<float>(std::cbrt(static_cast<long double>(x)));
      if (CubeRoot(x) != nearest) {
        ADD_FAILURE() << "the cube root of " << x << " is " << CubeRoot(x) << ", not " << nearest;
        break;
      }
    }
  }
}

TEST(PortableMath, PowersAgainstTheLibrary) {
  const struct {
    const char* name;
    double (*power)(double);
    double exponent;
    double from, to;
  } cases[] = {
      {"2.4, where the sRGB curve decodes", PowerTwelveFifths, 2.4, (0.04045 + 0.055) / 1.055, 1},
      {"1/2.4, where it encodes", PowerFiveTwelfths, 1 / 2.4, 0.0031308, 1},
      {"3/4, of pixel counts", PowerThreeQuarters, 0.75, 1, 4e9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i <= 10000; ++i) {
      const double x = c.from + (c.to - c.from) * i / 10000;
      ExpectNear(c.power(x), std::pow(static_cast<long double>(x), static_cast<long double>(c.exponent)), 8);
      if (HasFailure()) return;
    }
    EXPECT_EQ(c.power(0), 0);
  }
  EXPECT_EQ(PowerTwelveFifths(1), 1);
  EXPECT_EQ(PowerFiveTwelfths(1), 1);
  EXPECT_EQ(PowerThreeQuarters(16), 8);
}

// The byte's linear light keeps the value the library's pow gave it, and the
// DAC level of an encoded colour its rounding: the screens are those of
// before wherever only the last bit of a power differed.
TEST(PortableMath, SrgbCurveAsTheLibraryRoundsIt) {
  for (int v = 0; v < 256; ++v) {
    SCOPED_TRACE(v);
    const double c = v / 255.0;
    const double library = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    EXPECT_EQ(LinearOfByte()[static_cast<size_t>(v)], static_cast<float>(library));
  }
  for (int i = 0; i <= 1000000; ++i) {
    const double linear = i / 1e6;
    const double library = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    if (std::lround(SrgbEncode(linear) * 63) != std::lround(library * 63)) {
      ADD_FAILURE() << "the DAC level of linear light " << linear;
      return;
    }
  }
}

}  // namespace
}  // namespace retroview
