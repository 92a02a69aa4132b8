#pragma once
// A text written out many times over, for long names and long lines.
#include <cstddef>
#include <string>
#include <string_view>

namespace retroview::testing {

inline std::string Repeat(std::string_view text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace retroview::testing
