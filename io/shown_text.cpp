#include "io/shown_text.h"

#include <cstdint>

#include "format/utf8.h"

namespace retroview {
namespace {

void AppendEscaped(std::string& out, uint8_t byte) {
  constexpr std::string_view kHex = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xf];
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
// Stricter than the console's walk (Utf8Walk), which counts characters as
// typed: only a character a terminal shows as itself may reach it unescaped.
size_t Utf8SequenceLength(std::string_view text) {
  const auto lead = static_cast<uint8_t>(text[0]);
  const size_t length = Utf8Length(lead);
  if (length == 1) return 0;
  uint32_t code_point = lead & (0x7fu >> length);
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[i]);
    if (!IsUtf8Continuation(next)) return 0;
    code_point = code_point << 6 | (next & 0x3fu);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < smallest[length] || code_point > 0x10ffff || (code_point >= 0xd800 && code_point <= 0xdfff))
    return 0;
  if (code_point >= 0x80 && code_point <= 0x9f) return 0;  // a C1 control
  return length;
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<uint8_t>(text[0]);
    size_t taken = 1;
    if (byte < 0x20 || byte == 0x7f) {
      AppendEscaped(out, byte);
    } else if (byte < 0x80) {
      out += text[0];
    } else if (const size_t length = Utf8SequenceLength(text); length > 0) {
      out.append(text.substr(0, length));
      taken = length;
    } else {
      AppendEscaped(out, byte);
    }
    text.remove_prefix(taken);
  }
  return out;
}

}  // namespace retroview
