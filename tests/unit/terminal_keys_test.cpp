// What a terminal sends for a key press, read as the PC keyboard's codes.
#include "pc/hardware/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace retroview {
namespace {

// The PC's scan codes, from its keyboard layout: F1..F10 run from 59, F11
// and F12 are 133 and 134; the letter rows start at 16 (Q), 30 (A), 44 (Z).
constexpr uint8_t F(int n) { return static_cast<uint8_t>(n <= 10 ? 58 + n : 122 + n); }
uint8_t Letter(char c) {
  for (const auto& [row, first] : {std::pair{std::string("QWERTYUIOP"), 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}})
    if (const size_t at = row.find(c); at != std::string::npos) return static_cast<uint8_t>(first + at);
  ADD_FAILURE() << c << " is no letter";
  return 0;
}
constexpr uint8_t kUp = 72, kLeft = 75, kRight = 77, kDown = 80;

static_assert(kNoSuchScanCode < '1' || kNoSuchScanCode > '7', "an unknown key must choose no menu entry");

struct Sequence {
  std::string bytes;
  uint8_t first;
  std::optional<uint8_t> second;
};

KeyCodes Extended(uint8_t scan_code) { return {0, scan_code}; }

std::vector<Sequence> WholeKeys() {
  std::vector<Sequence> keys;
  auto add = [&](std::string bytes, KeyCodes codes) { keys.push_back({std::move(bytes), codes.first, codes.second}); };
  for (int n = 1; n <= 4; ++n) add(std::string("\x1bO") + static_cast<char>('P' + n - 1), Extended(F(n)));
  for (int n = 1; n <= 5; ++n) add("\x1b[" + std::to_string(10 + n) + "~", Extended(F(n)));    // 11~ .. 15~
  for (int n = 6; n <= 10; ++n) add("\x1b[" + std::to_string(11 + n) + "~", Extended(F(n)));   // 17~ .. 21~
  for (int n = 11; n <= 12; ++n) add("\x1b[" + std::to_string(12 + n) + "~", Extended(F(n)));  // 23~, 24~
  for (int n = 1; n <= 5; ++n) add(std::string("\x1b[[") + static_cast<char>('A' + n - 1), Extended(F(n)));
  add("\x1b[1;2P", Extended(F(1)));  // with a modifier
  add("\x1b[A", Extended(kUp));
  add("\x1b[B", Extended(kDown));
  add("\x1b[C", Extended(kRight));
  add("\x1b[D", Extended(kLeft));
  add("\x1bOA", Extended(kUp));     // cursor keys in application mode
  add("\x1b[1;5A", Extended(kUp));  // with Ctrl
  for (char c : std::string("qpalzmnNM")) add(std::string("\x1b") + c, Extended(Letter(static_cast<char>(toupper(c)))));
  // Alt with anything but a letter, and unknown sequences, whole.
  add("\x1b"
      "1",
      Extended(kNoSuchScanCode));
  add("\x1b-", Extended(kNoSuchScanCode));
  add("\x1b\xc3\xa4", Extended(kNoSuchScanCode));  // Alt+ä
  add("\x1b[99~", Extended(kNoSuchScanCode));
  add("\x1b[15;3~", Extended(F(5)));
  add("\x1b[[Z", Extended(kNoSuchScanCode));
  add("\x1b\x1b[A", Extended(kNoSuchScanCode));  // Alt+cursor up in some terminals
  add("\x1bOq", {'1', {}});                      // the keypad's 1 in application mode
  // Plain keys.
  add("1", {'1', {}});
  add("\r", {'\r', {}});
  add(std::string(1, '\0'), Extended(3));  // Ctrl+Space, Ctrl+2: one key press, as the PC's Ctrl+2
  add("\xc3\xa4", {0xC3, {}});             // one key, the character's first byte
  add("\xe2\x82\xac", {0xE2, {}});
  return keys;
}

std::string Shown(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes)
    out += (c >= 0x20 && c < 0x7F) ? std::string(1, static_cast<char>(c)) : "\\x" + std::to_string(c);
  return out;
}

TEST(TerminalKeys, EachSequenceIsOneKeyTakenWhole) {
  for (const Sequence& s : WholeKeys()) {
    SCOPED_TRACE(Shown(s.bytes));
    // Until its last byte it is only the beginning of the key...
    for (size_t n = 1; n < s.bytes.size(); ++n)
      EXPECT_FALSE(DecodeTerminalKey(std::string_view(s.bytes).substr(0, n), true))
          << "decided after " << n << " bytes";
    // ...and with it the key, every byte of it.
    const auto key = DecodeTerminalKey(s.bytes, true);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->codes.first, s.first);
    EXPECT_EQ(key->codes.second, s.second);
    EXPECT_EQ(key->length, s.bytes.size());
    // Followed by the next key, it still ends where it ends.
    const auto with_next = DecodeTerminalKey(s.bytes + "x", true);
    ASSERT_TRUE(with_next);
    EXPECT_EQ(with_next->length, s.bytes.size()) << Shown(s.bytes);
  }
}

struct Cut {
  std::string bytes;
  bool more_may_follow;
  KeyCodes codes;
  size_t length;
};

TEST(TerminalKeys, WhatCameIsTheKeyWhenNothingMoreFollows) {
  const Cut cuts[] = {
      {"\x1b", false, {27, {}}, 1},                       // a lone ESC is Escape
      {"\x1bO", false, Extended(Letter('O')), 2},         // Alt+O, not the start of F1
      {"\x1b[", false, Extended(kNoSuchScanCode), 2},     // Alt+[
      {"\x1b[1;5", false, Extended(kNoSuchScanCode), 5},  // cut short
      {"\x1b\x1b", false, Extended(kNoSuchScanCode), 2},  // Alt+Escape
      {"\xc3", false, {0xC3, {}}, 1},                     // a character cut short
      // A byte that cannot belong to the key is left for the next one.
      {"\xc3"
       "A",
       true,
       {0xC3, {}},
       1},
      {"\x1b[1\n", true, Extended(kNoSuchScanCode), 3},
      {"\x1b\xc3"
       "A",
       true, Extended(kNoSuchScanCode), 2},
      {"\x1b\x1b\x1b[A", true, Extended(kNoSuchScanCode), 2},  // Alt+Escape, then the next key
      {"\x1bO\b", true, Extended(Letter('O')), 2},             // Alt+O, then Backspace at once
      // A run of parameters no key sends is ended after a bound.
      {"\x1b[" + std::string(40, '1'), true, Extended(kNoSuchScanCode), 32},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(Shown(c.bytes));
    const auto key = DecodeTerminalKey(c.bytes, c.more_may_follow);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->codes.first, c.codes.first);
    EXPECT_EQ(key->codes.second, c.codes.second);
    EXPECT_EQ(key->length, c.length);
  }
}

}  // namespace
}  // namespace retroview
