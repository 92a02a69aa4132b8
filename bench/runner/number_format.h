#pragma once
// Numbers for the tables: three significant digits, so that 0.0123 and 1234
// read alike and none pretends to more precision than a shared machine gives.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace retroview::bench {

inline std::string Fixed(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

inline std::string Significant(double value) {
  if (value <= 0) return "0";
  const int magnitude = static_cast<int>(std::floor(std::log10(value)));
  return Fixed(value, std::max(0, 2 - magnitude));
}

}  // namespace retroview::bench
