/*
 * Scores how far a displayed screen is from an ideal rendering of a picture. FitReference converts
 * the picture to linear light, resamples it one axis at a time to its fitted size, and centres it
 * on a black canvas as large as the screen, reporting the rectangle it covers. ScreenDistance then
 * blurs both screens, compares them pixel by pixel in Oklab within that rectangle, and returns the
 * mean and the 99th percentile. The area filled in by the first call is meant for the second.
 */
#include "bench/quality/screen_distance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "picture/fit.h"
#include "picture/resample.h"
#include "render/palette/color_space.h"

namespace retroview::bench {
namespace {

// One axis of a picture of `channels` floats a pixel resampled by `plan`:
// `count` lines of `length` pixels, pixel i of line j at j * line_step + i * step.
std::vector<float> ScaleAxis(const std::vector<float>& in, const AxisPlan& plan, int lines, size_t in_line_step,
                             size_t in_step, size_t out_line_step, size_t out_step, size_t out_size) {
  std::vector<float> out(out_size, 0.0f);
  for (int j = 0; j < lines; ++j)
    for (size_t i = 0; i < plan.taps.size(); ++i) {
      const Taps& taps = plan.taps[i];
      // Weights are summed unnormalised in double and divided by the plan's divisor once at the
      // end, so rounding to float happens once per output value.
      double sum[3] = {0, 0, 0};
      for (size_t k = 0; k < taps.weights.size(); ++k) {
        // Nothing is clamped here: the plan's taps must already lie within the input line.
        const float* p = &in[size_t(j) * in_line_step + (size_t(taps.first) + k) * in_step];
        for (int c = 0; c < 3; ++c) sum[c] += taps.weights[k] * p[c];
      }
      float* q = &out[size_t(j) * out_line_step + i * out_step];
      for (int c = 0; c < 3; ++c) q[c] = float(sum[c] / plan.divisor);
    }
  return out;
}

// A Gaussian of sigma 1 pixel, four sigmas each side, the edge pixels
// repeated beyond the edge.
std::vector<float> Blur(const LinearPicture& picture) {
  constexpr int kRadius = 4;
  std::array<float, 2 * kRadius + 1> kernel{};
  float total = 0;
  // Each weight is stored and added to the total in one statement. Dividing by the total, about
  // 2.507, makes the weights sum to 1, so flat colour keeps its brightness; the centre weight
  // becomes about 0.399.
  for (int i = -kRadius; i <= kRadius; ++i) total += kernel[size_t(i + kRadius)] = std::exp(-0.5f * float(i * i));
  for (float& k : kernel) k /= total;
  const int w = picture.width_px, h = picture.height_px;
  // Two one-dimensional passes need 18 reads per value where a 9 by 9 kernel needs 81. The first
  // must finish before the second, which reads up to four rows below the current one.
  std::vector<float> across(picture.rgb.size()), down(picture.rgb.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        float sum = 0;
        for (int i = -kRadius; i <= kRadius; ++i)
          sum += kernel[size_t(i + kRadius)] * picture.rgb[(size_t(y) * w + std::clamp(x + i, 0, w - 1)) * 3 + c];
        across[(size_t(y) * w + x) * 3 + c] = sum;
      }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        float sum = 0;
        for (int i = -kRadius; i <= kRadius; ++i)
          sum += kernel[size_t(i + kRadius)] * across[(size_t(std::clamp(y + i, 0, h - 1)) * w + x) * 3 + c];
        down[(size_t(y) * w + x) * 3 + c] = sum;
      }
  return down;
}

// Expects linear-light RGB, not sRGB bytes. White (1, 1, 1) gives cube roots of 1 and so a
// lightness of about 1 with both colour axes near 0.
std::array<double, 3> Oklab(const float* rgb) {
  const double r = rgb[0], g = rgb[1], b = rgb[2];
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

}  // namespace

float SrgbToLinear(uint8_t value) { return LinearOfByte()[value]; }

LinearPicture ToLinear(const Picture& picture) {
  LinearPicture linear{picture.width_px, picture.height_px, std::vector<float>(picture.rgb.size())};
  for (size_t i = 0; i < picture.rgb.size(); ++i) linear.rgb[i] = SrgbToLinear(picture.rgb[i]);
  return linear;
}

Picture ToSrgb(const LinearPicture& picture) {
  Picture srgb{picture.width_px, picture.height_px, std::vector<uint8_t>(picture.rgb.size())};
  for (size_t i = 0; i < picture.rgb.size(); ++i) srgb.rgb[i] = SrgbByteOfLinear(double(picture.rgb[i]));
  return srgb;
}

LinearPicture FitReference(const Picture& upright, const ScreenFacts& screen, ScreenArea& area) {
  const PictureSize fitted = FitToScreen(upright.width_px, upright.height_px, screen);
  // Resampling averages light, so the conversion comes first: black and white mix to 0.5 linear,
  // about sRGB byte 188 rather than 128.
  const LinearPicture source = ToLinear(upright);
  const AxisPlan across = PlanAxis(upright.width_px, fitted.width_px);
  const AxisPlan down = PlanAxis(upright.height_px, fitted.height_px);
  const size_t w0 = size_t(upright.width_px), w1 = size_t(fitted.width_px), h1 = size_t(fitted.height_px);
  const std::vector<float> wide =
      ScaleAxis(source.rgb, across, upright.height_px, w0 * 3, 3, w1 * 3, 3, w1 * size_t(upright.height_px) * 3);
  // Here the lines are columns: neighbouring lines are 3 floats apart, and neighbouring pixels in
  // a line are one full row apart.
  const std::vector<float> both = ScaleAxis(wide, down, fitted.width_px, 3, w1 * 3, 3, w1 * 3, w1 * h1 * 3);
  // Centred as the viewer centres it: an odd margin's extra pixel to the
  // right and the bottom.
  area = {(screen.width_px - fitted.width_px) / 2, (screen.height_px - fitted.height_px) / 2, fitted.width_px,
          fitted.height_px};
  LinearPicture out{screen.width_px, screen.height_px,
                    std::vector<float>(size_t(screen.width_px) * size_t(screen.height_px) * 3, 0.0f)};
  // Rows are copied singly because the canvas row may be wider than the fitted one. The fitted
  // size must not exceed the screen, or the offsets would leave the canvas.
  for (size_t y = 0; y < h1; ++y)
    std::copy_n(&both[y * w1 * 3], w1 * 3,
                &out.rgb[((y + size_t(area.top)) * size_t(screen.width_px) + size_t(area.left)) * 3]);
  return out;
}

Distance ScreenDistance(const LinearPicture& reference, const LinearPicture& screen, const ScreenArea& area) {
  if (reference.width_px != screen.width_px || reference.height_px != screen.height_px)
    throw std::runtime_error("the screen and its reference differ in size");
  // The whole screens are blurred, margins included, so pixels within four of the area's edge also
  // take in what surrounds the picture.
  const std::vector<float> a = Blur(reference), b = Blur(screen);
  std::vector<double> distances;
  distances.reserve(size_t(area.width_px) * size_t(area.height_px));
  double sum = 0;
  for (int y = area.top; y < area.top + area.height_px; ++y)
    for (int x = area.left; x < area.left + area.width_px; ++x) {
      const size_t i = (size_t(y) * size_t(reference.width_px) + size_t(x)) * 3;
      const std::array<double, 3> p = Oklab(&a[i]), q = Oklab(&b[i]);
      // The factor of 100 puts black against white at about 100.
      const double d = 100 * std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                       (p[2] - q[2]) * (p[2] - q[2]));
      distances.push_back(d);
      sum += d;
    }
  Distance result;
  // An empty area returns the default result, which also keeps the size minus one below from
  // wrapping around.
  if (distances.empty()) return result;
  result.mean = sum / double(distances.size());
  // Nearest-rank percentile, zero-based: 150 distances give ceil(148.5) = 149, so index 148.
  const size_t rank = std::min(distances.size() - 1, size_t(std::ceil(0.99 * double(distances.size()))) - 1);
  // Only the element at this rank has to be in its sorted place, so a full sort is avoided.
  std::nth_element(distances.begin(), distances.begin() + std::ptrdiff_t(rank), distances.end());
  result.p99 = distances[rank];
  return result;
}

}  // namespace retroview::bench
