#pragma once
// The area average along one axis: each of `out` pixels the average of the
// `in` pixels under it, each weighed by how much of it the output pixel
// covers.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace retroview {

// The source pixels under one output pixel: `first`, first + 1, ..., each
// with its weight, and the same weight as the share of the output pixel.
struct AreaTaps {
  int first = 0;
  std::vector<uint32_t> weights;  // whole numbers, adding up to the source's length
  std::vector<double> shares;     // adding up to 1, within the doubles' rounding
};

// Output pixel i covers the source interval [i * in / out, (i + 1) * in / out).
// Measured in units of 1 / out, every end of that interval and of the source
// pixels is an integer, so the overlaps, the weights, are exact integers and
// their sum is `in` for every output pixel. The average of a pattern then
// comes out exactly, and the sums are exact whatever order they are added in.
// The shares are each overlap over the output pixel's length, both measured
// in source pixels as doubles: where an average falls exactly halfway between
// two bytes, its rounding follows these doubles, so they are kept as the
// studio's sheet and the terminal's picture have always been drawn with them.
// Both sizes at least 1; `in` times `out` within 63 bits.
inline std::vector<AreaTaps> PlanAreaAverage(int in, int out) {
  std::vector<AreaTaps> plan(static_cast<size_t>(out));
  for (int i = 0; i < out; ++i) {
    const int64_t low = int64_t{i} * in, high = low + in;
    const double start = static_cast<double>(low) / out, end = static_cast<double>(high) / out;
    AreaTaps& taps = plan[static_cast<size_t>(i)];
    taps.first = static_cast<int>(low / out);
    for (int64_t j = taps.first; j < in && j * out < high; ++j) {
      taps.weights.push_back(static_cast<uint32_t>(std::min(high, (j + 1) * out) - std::max(low, j * out)));
      const double covered =
          std::min<double>(end, static_cast<double>(j + 1)) - std::max<double>(start, static_cast<double>(j));
      taps.shares.push_back(covered / (end - start));
    }
  }
  return plan;
}

}  // namespace retroview
