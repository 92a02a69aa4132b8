#pragma once
// Values and file names shown in a line on standard error: a terminal would
// act on their control bytes (a name holding ESC [ 2 J clears the screen), so
// those are written out as \xNN.
#include <string>
#include <string_view>

namespace retroview {

inline std::string ShownText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace retroview
