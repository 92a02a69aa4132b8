#pragma once
// Medians: the middle of alternated runs on a machine others share, which a
// few slow runs do not move.
#include <algorithm>
#include <vector>

namespace retroview::bench {

template <typename T>
double Median(std::vector<T> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return static_cast<double>(values[middle]);
  return (static_cast<double>(values[middle - 1]) + static_cast<double>(values[middle])) / 2;
}

// How far apart the middle half of the values lies (the interquartile
// range, quartiles by the nearest rank), as a share of the median: how much
// the machine's noise moved a figure.
template <typename T>
double RelativeSpread(std::vector<T> values) {
  if (values.size() < 2) return 0;
  const double median = Median(values);
  std::sort(values.begin(), values.end());
  const size_t last = values.size() - 1;
  const double low = static_cast<double>(values[last / 4]), high = static_cast<double>(values[last - last / 4]);
  return median > 0 ? (high - low) / median : 0;
}

}  // namespace retroview::bench
