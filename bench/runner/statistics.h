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

}  // namespace retroview::bench
