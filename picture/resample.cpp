#include "picture/resample.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>

namespace retroview {
namespace {

// The source pixels one output pixel is made of along one axis: weights for
// source pixels first, first + 1, ..., and the sum all the weights share.
struct Taps {
  int first = 0;
  std::vector<double> weights;
};

struct AxisPlan {
  std::vector<Taps> taps;  // one per output pixel
  double divisor = 1;
};

// Output pixel i covers the source interval [i * src / dst, (i + 1) * src / dst).
// Measured in units of 1 / dst, every end of that interval and of the source
// pixels is an integer, so the overlaps, the weights, are exact integers and
// so is their sum, src. The average of a pattern then comes out exactly.
AxisPlan PlanAreaAverage(int source_px, int output_px) {
  AxisPlan plan;
  plan.divisor = source_px;
  plan.taps.resize(size_t(output_px));
  for (int i = 0; i < output_px; ++i) {
    const long long low = (long long)i * source_px;
    const long long high = low + source_px;
    Taps& taps = plan.taps[size_t(i)];
    taps.first = int(low / output_px);
    for (long long j = taps.first; j < source_px && j * output_px < high; ++j) {
      const long long overlap = std::min(high, (j + 1) * output_px) - std::max(low, j * output_px);
      taps.weights.push_back(double(overlap));
    }
  }
  return plan;
}

// Pixel centres line up: output pixel i samples the source at
// (i + 0.5) * src / dst - 0.5, between its two nearest pixels; at the edges the
// edge pixel is repeated.
AxisPlan PlanBilinear(int source_px, int output_px) {
  AxisPlan plan;
  plan.taps.resize(size_t(output_px));
  for (int i = 0; i < output_px; ++i) {
    double position = (i + 0.5) * source_px / output_px - 0.5;
    position = std::clamp(position, 0.0, double(source_px - 1));
    Taps& taps = plan.taps[size_t(i)];
    taps.first = int(std::floor(position));
    const double fraction = position - taps.first;
    taps.weights.push_back(1 - fraction);
    if (taps.first + 1 < source_px) taps.weights.push_back(fraction);
  }
  return plan;
}

AxisPlan PlanAxis(int source_px, int output_px) {
  return output_px <= source_px ? PlanAreaAverage(source_px, output_px) : PlanBilinear(source_px, output_px);
}

// One source row scaled across: red, green, blue sums for every output column.
std::vector<double> ScaleRowAcross(const Picture& source, int y, const AxisPlan& across) {
  std::vector<double> row(across.taps.size() * 3, 0.0);
  const uint8_t* pixels = source.rgb.data() + size_t(y) * size_t(source.width_px) * 3;
  for (size_t x = 0; x < across.taps.size(); ++x) {
    const Taps& taps = across.taps[x];
    for (size_t k = 0; k < taps.weights.size(); ++k) {
      const uint8_t* pixel = pixels + (size_t(taps.first) + k) * 3;
      for (size_t c = 0; c < 3; ++c) row[x * 3 + c] += taps.weights[k] * pixel[c];
    }
  }
  return row;
}

}  // namespace

Picture ResizePicture(const Picture& source, int width_px, int height_px) {
  const AxisPlan across = PlanAxis(source.width_px, width_px);
  const AxisPlan down = PlanAxis(source.height_px, height_px);
  const double divisor = across.divisor * down.divisor;

  Picture result;
  ReservePicture(result, width_px, height_px);
  // Rows scaled across are kept only while output rows still need them, so
  // memory stays at a few rows beside the two pictures.
  std::map<int, std::vector<double>> scaled_rows;
  std::vector<double> sums(size_t(width_px) * 3);
  for (int y = 0; y < height_px; ++y) {
    const Taps& taps = down.taps[size_t(y)];
    scaled_rows.erase(scaled_rows.begin(), scaled_rows.lower_bound(taps.first));
    std::fill(sums.begin(), sums.end(), 0.0);
    for (size_t k = 0; k < taps.weights.size(); ++k) {
      const int source_y = taps.first + int(k);
      auto found = scaled_rows.find(source_y);
      if (found == scaled_rows.end()) {
        found = scaled_rows.emplace(source_y, ScaleRowAcross(source, source_y, across)).first;
      }
      for (size_t i = 0; i < sums.size(); ++i) sums[i] += taps.weights[k] * found->second[i];
    }
    for (double sum : sums) {
      const double value = std::floor(sum / divisor + 0.5);
      result.rgb.push_back(uint8_t(std::clamp(value, 0.0, 255.0)));
    }
  }
  return result;
}

}  // namespace retroview
