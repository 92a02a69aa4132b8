#include "render/fixed/pair_mix_dither.h"

#include <algorithm>

namespace retroview {
namespace {

// Channel weights of the distance: green counts most, blue least, as the eye
// tells them apart.
constexpr int64_t kWeights[3] = {3, 4, 2};
int64_t WeightedSquare(const int64_t d[3]) {
  return kWeights[0] * d[0] * d[0] + kWeights[1] * d[1] * d[1] + kWeights[2] * d[2] * d[2];
}

int32_t Brightness(const std::array<int32_t, 3>& c) { return 299 * c[0] + 587 * c[1] + 114 * c[2]; }

// How far rgb is from the nearest mix of a and b, squared and weighted: to
// the nearer end where the nearest point of the line lies beyond it. Inside,
// (|t|^2 |d|^2 - (t.d)^2) / |d|^2 with the numerator in whole numbers, so a
// colour on the line is exactly 0 from it and two pairs through it are
// equally near.
double MixError(const std::array<int32_t, 3>& a, const std::array<int32_t, 3>& b, const int32_t rgb[3]) {
  const int64_t d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const int64_t t[3] = {rgb[0] - a[0], rgb[1] - a[1], rgb[2] - a[2]};
  const int64_t length = WeightedSquare(d);
  const int64_t along = kWeights[0] * t[0] * d[0] + kWeights[1] * t[1] * d[1] + kWeights[2] * t[2] * d[2];
  if (length == 0 || along <= 0) return static_cast<double>(WeightedSquare(t));
  if (along >= length) {
    const int64_t u[3] = {rgb[0] - b[0], rgb[1] - b[1], rgb[2] - b[2]};
    return static_cast<double>(WeightedSquare(u));
  }
  return static_cast<double>(WeightedSquare(t) * length - along * along) / static_cast<double>(length);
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

// Of two pairs that mix the colour equally well (a grey both by black and
// white and by two colours of the palette either side of the grey axis), the
// one nearer together: its pattern is the finer. Only where the mixes are
// equal, so that a colour a step from a palette colour towards another is
// still that step of the mix.
ColorPair ChoosePair(const PairMixDither& dither, const int32_t rgb[3]) {
  ColorPair best;
  double best_error = -1;
  int64_t best_length = 0;
  for (int i = 0; i < dither.num_colors; ++i)
    for (int j = i; j < dither.num_colors; ++j) {
      const double error = MixError(dither.colors[i], dither.colors[j], rgb);
      const int64_t d[3] = {dither.colors[j][0] - dither.colors[i][0], dither.colors[j][1] - dither.colors[i][1],
                            dither.colors[j][2] - dither.colors[i][2]};
      const int64_t length = WeightedSquare(d);
      if (best_error < 0 || error < best_error || (error == best_error && length < best_length)) {
        best_error = error;
        best_length = length;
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
