#pragma once
// Telling UTF-8 characters apart: the one rule for how many bytes a lead
// byte starts. Console input is walked as it comes, malformed or not: a byte
// that cannot be part of the character before it is a character of its own,
// so no character is ever longer than four bytes.
#include <cstddef>
#include <cstdint>

namespace retroview {

inline bool IsUtf8Continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Bytes of the character `lead` starts (1 for a byte that starts no longer one).
inline size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Walks a text byte by byte and says where each character starts.
struct Utf8Walk {
  size_t continuations_left = 0;  // of the character being walked through

  bool StartsCharacter(uint8_t byte) {
    if (continuations_left > 0 && IsUtf8Continuation(byte)) {
      --continuations_left;
      return false;
    }
    continuations_left = Utf8Length(byte) - 1;
    return true;
  }
};

}  // namespace retroview
