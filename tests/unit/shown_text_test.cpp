// Text from outside shown in a message line: control characters escaped,
// everything else as it is.
#include "io/shown_text.h"

#include <gtest/gtest.h>

namespace retroview {
namespace {

TEST(ShownText, ControlCharactersAreEscapedAndLettersKept) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"photo.rgb", "photo.rgb"},
      {"a\x1b[2Jb", "a\\x1b[2Jb"},  // the terminal would clear its screen
      {"tab\there\nnew\r\x7f", "tab\\x09here\\x0anew\\x0d\\x7f"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"B\xc3\xa4r \xe2\x82\xac \xf0\x9f\x98\x80", "B\xc3\xa4r \xe2\x82\xac \xf0\x9f\x98\x80"},  // UTF-8 letters stay
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},  // U+009B, a C1 control in UTF-8
      {"\x9b"
       "2J",
       "\\x9b2J"},                                              // the same as one Latin-1 byte
      {"cut \xe2\x82", "cut \\xe2\\x82"},                       // a UTF-8 sequence cut short
      {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong, surrogate
      {"back\\slash", "back\\slash"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(ShownText(text), shown) << text;
}

}  // namespace
}  // namespace retroview
