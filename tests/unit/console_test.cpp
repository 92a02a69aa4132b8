// Console line reading and the character-wise cut, on a console whose input
// is a given text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/console.h"
#include "support/in_process_pc.h"

namespace retroview {
namespace {

std::string Repeat(std::string_view text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(Utf8Prefix, CountsCharactersAndNeverSplitsOne) {
  struct Case {
    std::string text;
    size_t max_chars;
    std::string prefix;
  };
  const Case cases[] = {
      {"abc", 2, "ab"},
      {"abc", 5, "abc"},
      {"", 3, ""},
      {"\u00e4\u00f6\u00fc", 2, "\u00e4\u00f6"},
      {"\u20acx", 1, "\u20ac"},
      {"\U0001F600\U0001F600", 1, "\U0001F600"},
      {"a\u00e4b", 0, ""},
      // Malformed input: a byte that cannot continue the character before
      // it counts as one character.
      {"\x80\x80\x80", 2, "\x80\x80"},
      {"\xe2\x82" "b", 1, "\xe2\x82"},
      {"\xc3\xc3\xa4", 1, "\xc3"},
      {"\xff\xfe", 1, "\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Prefix(c.text, c.max_chars), c.prefix) << c.text << " " << c.max_chars;
}

TEST(ConsoleReadLine, KeepsAtMost126CharactersAndDropsTheRest) {
  const std::string umlauts = Repeat("\u00e4", kMaxLineChars);
  const std::string euros = Repeat("\u20ac", kMaxLineChars);
  const std::string strays = Repeat("\x80", kMaxLineChars);
  const std::string input = umlauts + "\u00f6\u00f6\u00f6\n" +  // cut after the 126th character
                            euros + "\n" +                      // exactly 126: all kept
                            strays + Repeat("\x80", 5000) + "\r\n" +  // malformed: still 126 characters
                            "after\rlast";
  testing::InProcessPc machine(input);
  const std::vector<std::string> expected = {umlauts, euros, strays, "after", "last", "", ""};
  for (const std::string& line : expected) EXPECT_EQ(ConsoleReadLine(machine.pc), line);
}

}  // namespace
}  // namespace retroview
