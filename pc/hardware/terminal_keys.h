#pragma once
// What a terminal sends for one key press, in the PC keyboard's terms: a
// character's code, or 0 and a scan code for a key the PC reports as
// extended (function keys, cursor keys, Alt with a letter). Pure: the
// console reads the bytes and times the wait for a sequence's rest.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace retroview {

struct KeyCodes {
  uint8_t first = 0;
  std::optional<uint8_t> second;  // only when `first` is 0: the extended key's scan code
};

struct DecodedKey {
  KeyCodes codes;
  size_t length = 0;  // how many of the bytes are this key's
};

// Scan code given for sequences no PC key answers to (Alt with a digit, an
// unknown escape sequence): it chooses no menu entry.
inline constexpr uint8_t kNoSuchScanCode = 0;

// Decodes the key press at the start of `bytes`. Gives std::nullopt while
// `bytes` is only the beginning of a longer key and `more_may_follow`; when
// nothing more follows, what is there is the key (a lone ESC is 27). A key
// takes every byte of its sequence, an unknown sequence whole; a byte that
// cannot belong to it is left out of its length.
std::optional<DecodedKey> DecodeTerminalKey(std::string_view bytes, bool more_may_follow);

}  // namespace retroview
