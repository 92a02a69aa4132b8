#pragma once
// Cube roots and the few powers the palette choice and the sRGB curve take,
// made of +, -, *, / and sqrt alone. Those five are rounded exactly by every IEEE machine, so
// these give the same bits wherever the core runs, natively or in the
// browser's WebAssembly; the maths libraries' cbrt and pow do not (they
// differ in the last bit from one library to the next), and a palette picked
// from colours a last bit apart can differ in an entry, and the screen with it.
#include <cmath>
#include <cstdint>
#include <cstring>

namespace retroview {

// The cube root of any double, to within a few units in its last place.
inline double CubeRoot(double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  double a = x < 0 ? -x : x;
  // The bits of a positive double read as an integer are roughly its
  // logarithm; a third of them, with the exponent's bias set right, is a
  // first guess within 6 %. Subnormals are lifted into the normal range
  // first (2^54 there is 2^18 here), and the largest doubles brought down
  // so far that three times a cube of them does not overflow.
  double scale = 1;
  if (a < 0x1p-1022) a *= 0x1p54, scale = 0x1p-18;
  if (a > 0x1p1000) a *= 0x1p-54, scale = 0x1p18;
  // (memcpy, since the browser build's library has no std::bit_cast.)
  uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  bits = bits / 3 + 0x2A9C9AAAAAAAAAABull;
  double t = 0;
  std::memcpy(&t, &bits, sizeof t);
  // Halley's step for t^3 = a triples the correct digits: 6 % in, after
  // three steps the double's own rounding is all that is left. The ratio is
  // taken first, so that nothing overflows or underflows at the range's ends.
  for (int step = 0; step < 3; ++step) {
    const double cube = t * t * t;
    t *= (cube + a + a) / (cube + cube + a);
  }
  t *= scale;
  return x < 0 ? -t : t;
}

// A float's cube root, rounded to the nearest float (but where the exact
// root lies within a few parts in 10^16 of halfway between two floats).
inline float CubeRoot(float x) { return static_cast<float>(CubeRoot(static_cast<double>(x))); }

// x to the power 2.4 = 12/5 for x in [0, 1]: x^2 times the fifth root of
// x^2, found by Halley's step for r^5 = x^2 from the guess 1 (on [0.09, 1],
// where the sRGB curve takes it, six steps leave the double's rounding).
inline double PowerTwelveFifths(double x) {
  if (x <= 0) return 0;
  const double square = x * x;
  double r = 1;
  for (int step = 0; step < 8; ++step) {
    const double fifth = r * r * r * r * r;
    r *= (4 * fifth + 6 * square) / (6 * fifth + 4 * square);
  }
  return square * r;
}

// x to the power 5/12 = 1/2.4 for x >= 0: the cube root times its fourth root.
inline double PowerFiveTwelfths(double x) {
  if (x <= 0) return 0;
  const double root = CubeRoot(x);
  return root * std::sqrt(std::sqrt(root));
}

// x to the power 3/4 for x >= 0: the square root times the fourth root.
inline double PowerThreeQuarters(double x) {
  if (x <= 0) return 0;
  const double root = std::sqrt(x);
  return root * std::sqrt(root);
}

}  // namespace retroview
