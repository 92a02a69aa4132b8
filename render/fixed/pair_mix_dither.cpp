#include "render/fixed/pair_mix_dither.h"

#include <algorithm>

namespace retroview {
namespace {

// Channel weights of the distance: green counts most, blue least, as the eye
// tells them apart.
constexpr int64_t kWeights[3] = {3, 4, 2};
// How much a mix is held against for the distance of its two colours, in
// 1/kPenaltyDivisor of that distance squared at a half-and-half mix: only
// enough to prefer the nearer of two pairs that mix a colour equally well,
// never so much that a colour a step along the line between two palette
// colours would be shown as the one it starts from.
constexpr int64_t kPenaltyNumerator = 1, kPenaltyDivisor = 1024;

int64_t WeightedSquare(const int64_t d[3]) {
  return kWeights[0] * d[0] * d[0] + kWeights[1] * d[1] * d[1] + kWeights[2] * d[2] * d[2];
}

int32_t Brightness(const std::array<int32_t, 3>& c) { return 299 * c[0] + 587 * c[1] + 114 * c[2]; }

// The mix of a and b nearest to rgb, as the part of b in 0..1 (in floating
// point only to rank the pairs), and how far the colour is from it, the
// penalty included.
double MixError(const std::array<int32_t, 3>& a, const std::array<int32_t, 3>& b, const int32_t rgb[3]) {
  const int64_t d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const int64_t t[3] = {rgb[0] - a[0], rgb[1] - a[1], rgb[2] - a[2]};
  const int64_t length = WeightedSquare(d);
  double part = 0;
  if (length > 0) {
    const int64_t along = kWeights[0] * t[0] * d[0] + kWeights[1] * t[1] * d[1] + kWeights[2] * t[2] * d[2];
    part = std::clamp(static_cast<double>(along) / static_cast<double>(length), 0.0, 1.0);
  }
  double error = 0;
  for (int c = 0; c < 3; ++c) {
    const double off = static_cast<double>(t[c]) - part * static_cast<double>(d[c]);
    error += static_cast<double>(kWeights[c]) * off * off;
  }
  return error + 4.0 * part * (1 - part) * static_cast<double>(length) * kPenaltyNumerator / kPenaltyDivisor;
}

}  // namespace

PairMixDither MakePairMixDither(const uint32_t* screen_colors, int num_colors) {
  PairMixDither dither;
  dither.num_colors = std::clamp(num_colors, 1, 16);
  for (int i = 0; i < dither.num_colors; ++i)
    dither.colors[i] = {static_cast<int32_t>((screen_colors[i] >> 16) & 255),
                        static_cast<int32_t>((screen_colors[i] >> 8) & 255),
                        static_cast<int32_t>(screen_colors[i] & 255)};
  dither.pair_of_cell.assign(size_t{1} << 18, 0);
  dither.known.assign((size_t{1} << 18) / 8, 0);
  return dither;
}

ColorPair ChoosePair(const PairMixDither& dither, const int32_t rgb[3]) {
  ColorPair best;
  double best_error = -1;
  for (int i = 0; i < dither.num_colors; ++i)
    for (int j = i; j < dither.num_colors; ++j) {
      const double error = MixError(dither.colors[i], dither.colors[j], rgb);
      if (best_error < 0 || error < best_error) {
        best_error = error;
        best = {static_cast<uint8_t>(i), static_cast<uint8_t>(j)};
      }
    }
  if (Brightness(dither.colors[best.dark]) > Brightness(dither.colors[best.bright])) std::swap(best.dark, best.bright);
  return best;
}

int BrightSteps(const PairMixDither& dither, ColorPair pair, const int32_t rgb[3]) {
  const std::array<int32_t, 3>& a = dither.colors[pair.dark];
  const std::array<int32_t, 3>& b = dither.colors[pair.bright];
  const int64_t d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const int64_t t[3] = {rgb[0] - a[0], rgb[1] - a[1], rgb[2] - a[2]};
  const int64_t length = WeightedSquare(d);
  if (length == 0) return 0;
  const int64_t along = kWeights[0] * t[0] * d[0] + kWeights[1] * t[1] * d[1] + kWeights[2] * t[2] * d[2];
  // 64 x along / length, rounded to the nearest step.
  const int64_t steps = (128 * along + length) / (2 * length);
  return static_cast<int>(std::clamp<int64_t>(along < 0 ? 0 : steps, 0, 64));
}

}  // namespace retroview

namespace retroview {

int64_t MixShortfall(const PairMixDither& dither, const int32_t rgb[3]) {
  const ColorPair pair = ChoosePair(dither, rgb);
  const std::array<int32_t, 3>& a = dither.colors[pair.dark];
  const std::array<int32_t, 3>& b = dither.colors[pair.bright];
  const int steps = BrightSteps(dither, pair, rgb);
  int64_t off[3];
  for (int c = 0; c < 3; ++c) off[c] = 64 * int64_t{rgb[c]} - (64 - steps) * int64_t{a[c]} - steps * int64_t{b[c]};
  return WeightedSquare(off) / 4096;
}

}  // namespace retroview
