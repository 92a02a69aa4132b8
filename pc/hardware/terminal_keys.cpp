#include "pc/hardware/terminal_keys.h"

#include <algorithm>

#include "format/utf8.h"

namespace retroview {
namespace {

constexpr uint8_t kEscape = 27;
// No key sends more; a longer run is garbage and is ended there.
constexpr size_t kLongestSequence = 32;
constexpr uint8_t kCtrl2ScanCode = 3;

KeyCodes Extended(uint8_t scan_code) { return {0, scan_code}; }
DecodedKey Key(KeyCodes codes, size_t length) { return {codes, length}; }

uint8_t Byte(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

// The bytes of the UTF-8 character at `from` that are there: its length, or
// fewer when a byte that is not a continuation cuts it short; std::nullopt
// while its rest may still come.
std::optional<size_t> Utf8CharacterAt(std::string_view bytes, size_t from, bool more_may_follow) {
  const size_t length = Utf8Length(Byte(bytes, from));
  size_t have = 1;
  while (have < length && from + have < bytes.size() && IsUtf8Continuation(Byte(bytes, from + have))) ++have;
  if (have < length && from + have == bytes.size() && more_may_follow) return std::nullopt;
  return have;
}

// Scan codes of the letter keys, as Alt+letter reports them: the PC
// keyboard's three letter rows.
uint8_t LetterScanCode(uint8_t letter) {
  struct Row {
    std::string_view keys;
    uint8_t first_scan_code;
  };
  static constexpr Row kRows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
  const auto upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - ('a' - 'A') : letter);
  for (const Row& row : kRows) {
    const size_t at = row.keys.find(upper);
    if (at != std::string_view::npos) return static_cast<uint8_t>(row.first_scan_code + at);
  }
  return kNoSuchScanCode;
}

bool IsLetter(uint8_t byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }

uint8_t FunctionKeyScanCode(int number) {  // F1..F12
  if (number >= 1 && number <= 10) return static_cast<uint8_t>(58 + number);
  if (number == 11 || number == 12) return static_cast<uint8_t>(122 + number);
  return kNoSuchScanCode;
}

// The key of a sequence's final letter, ESC [ x or ESC O x.
uint8_t FinalLetterScanCode(uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return 72;  // up
    case 'B':
      return 80;  // down
    case 'C':
      return 77;  // right
    case 'D':
      return 75;  // left
    case 'H':
      return 71;  // home
    case 'F':
      return 79;  // end
    case 'P':
      return FunctionKeyScanCode(1);
    case 'Q':
      return FunctionKeyScanCode(2);
    case 'R':
      return FunctionKeyScanCode(3);
    case 'S':
      return FunctionKeyScanCode(4);
    default:
      return kNoSuchScanCode;
  }
}

// ESC [ n ~ keys of the VT220 and the Linux console.
uint8_t TildeKeyScanCode(int n) {
  switch (n) {
    case 1:
    case 7:
      return 71;  // home
    case 2:
      return 82;  // insert
    case 3:
      return 83;  // delete
    case 4:
    case 8:
      return 79;  // end
    case 5:
      return 73;  // page up
    case 6:
      return 81;  // page down
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKeyScanCode(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKeyScanCode(n - 11);
    case 23:
    case 24:
      return FunctionKeyScanCode(n - 12);
    default:
      return kNoSuchScanCode;
  }
}

// The numeric keypad in application mode (ESC O p .. y and the operators):
// the characters the keys carry, as a PC reports them.
std::optional<uint8_t> KeypadCharacter(uint8_t final_byte) {
  if (final_byte >= 'p' && final_byte <= 'y') return static_cast<uint8_t>('0' + (final_byte - 'p'));
  switch (final_byte) {
    case 'M':
      return uint8_t{13};
    case 'j':
      return uint8_t{'*'};
    case 'k':
      return uint8_t{'+'};
    case 'm':
      return uint8_t{'-'};
    case 'n':
      return uint8_t{'.'};
    case 'o':
      return uint8_t{'/'};
    default:
      return std::nullopt;
  }
}

// A control sequence after its introducer (ESC [ or ESC O, `start` bytes):
// parameter and intermediate bytes, then one final byte. A byte that fits
// none ends it cut short and is not part of it.
std::optional<DecodedKey> DecodeSequence(std::string_view bytes, size_t start, bool ss3, bool more_may_follow) {
  int first_parameter = 0;
  bool in_first_parameter = true;
  for (size_t i = start; i < bytes.size(); ++i) {
    const uint8_t byte = Byte(bytes, i);
    if (byte >= 0x20 && byte <= 0x3F) {  // parameters, then intermediates
      if (byte >= '0' && byte <= '9' && in_first_parameter)
        first_parameter = std::min(first_parameter * 10 + (byte - '0'), 1000);
      else
        in_first_parameter = false;
      if (i + 1 == kLongestSequence) return Key(Extended(kNoSuchScanCode), i + 1);
      continue;
    }
    if (byte < 0x40 || byte > 0x7E) return Key(Extended(kNoSuchScanCode), i);
    if (byte == '~') return Key(Extended(ss3 ? kNoSuchScanCode : TildeKeyScanCode(first_parameter)), i + 1);
    if (ss3)
      if (const auto character = KeypadCharacter(byte)) return Key({*character, {}}, i + 1);
    return Key(Extended(FinalLetterScanCode(byte)), i + 1);
  }
  if (more_may_follow) return std::nullopt;
  return Key(Extended(kNoSuchScanCode), bytes.size());
}

std::optional<DecodedKey> DecodeEscape(std::string_view bytes, bool more_may_follow) {
  if (bytes.size() == 1) {
    if (more_may_follow) return std::nullopt;
    return Key({kEscape, {}}, 1);  // a lone ESC is the Escape key
  }
  const uint8_t next = Byte(bytes, 1);
  if (next == '[' || next == 'O') {
    // Nothing more came, or a byte no sequence goes on with: Alt with [ or
    // O, whether the wait ran out or the next key came quickly.
    const bool ends_here = bytes.size() == 2 ? !more_may_follow : Byte(bytes, 2) < 0x20 || Byte(bytes, 2) > 0x7E;
    if (ends_here) return Key(Extended(next == 'O' ? LetterScanCode(next) : kNoSuchScanCode), 2);
    if (next == '[' && bytes.size() >= 3 && Byte(bytes, 2) == '[') {
      // The Linux console's F1..F5: ESC [ [ A .. E.
      if (bytes.size() == 3) {
        if (more_may_follow) return std::nullopt;
        return Key(Extended(kNoSuchScanCode), 3);
      }
      const uint8_t final_byte = Byte(bytes, 3);
      if (final_byte < 0x40 || final_byte > 0x7E) return Key(Extended(kNoSuchScanCode), 3);
      const bool function_key = final_byte >= 'A' && final_byte <= 'E';
      return Key(Extended(function_key ? FunctionKeyScanCode(final_byte - 'A' + 1) : kNoSuchScanCode), 4);
    }
    return DecodeSequence(bytes, 2, next == 'O', more_may_follow);
  }
  if (next == kEscape) {
    // Alt with a key that sends ESC itself (Escape, or a sequence): read
    // whole; no PC key answers to it. A third ESC is the next key's.
    if (bytes.size() >= 3 && Byte(bytes, 2) == kEscape) return Key(Extended(kNoSuchScanCode), 2);
    const auto inner = DecodeEscape(bytes.substr(1), more_may_follow);
    if (!inner) return std::nullopt;
    return Key(Extended(kNoSuchScanCode), 1 + inner->length);
  }
  // ESC and one key: Alt with that key. A character of several bytes is
  // taken whole.
  const auto character = Utf8CharacterAt(bytes, 1, more_may_follow);
  if (!character) return std::nullopt;
  return Key(Extended(IsLetter(next) ? LetterScanCode(next) : kNoSuchScanCode), 1 + *character);
}

}  // namespace

std::optional<DecodedKey> DecodeTerminalKey(std::string_view bytes, bool more_may_follow) {
  if (bytes.empty()) return std::nullopt;
  const uint8_t first = Byte(bytes, 0);
  if (first == kEscape) return DecodeEscape(bytes, more_may_follow);
  // A terminal sends NUL for Ctrl+Space or Ctrl+2, which the PC reports as
  // the extended key 0, 3; a lone 0 would leave the reader waiting for a
  // second code no key press brings.
  if (first == 0) return Key(Extended(kCtrl2ScanCode), 1);
  // A character of several bytes is one key press; it gives its first byte,
  // which chooses no menu entry.
  const auto character = Utf8CharacterAt(bytes, 0, more_may_follow);
  if (!character) return std::nullopt;
  return Key({first, {}}, *character);
}

}  // namespace retroview
