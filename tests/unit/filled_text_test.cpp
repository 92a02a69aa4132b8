// Messages broken into lines: at the words, a word longer than a line
// broken where the line is full, characters counted as the surface shows
// them (a byte each in the window's fonts, a UTF-8 character each in a
// terminal), nothing lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/filled_text.h"

namespace retroview {
namespace {

TEST(WrappedLines, AtWordsNeverCut) {
  struct Case {
    std::string text;
    size_t columns;
    TextUnits units;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"one two three", 7, TextUnits::bytes, {"one two", "three"}},
      {"ab cd", 5, TextUnits::bytes, {"ab cd"}},
      {"abcdefghij", 4, TextUnits::bytes, {"abcd", "efgh", "ij"}},
      {"a abcdefgh b", 4, TextUnits::bytes, {"a", "abcd", "efgh", "b"}},
      {"", 10, TextUnits::bytes, {}},
      // Two bytes a character: three characters a line.
      {"äöü äöü", 3, TextUnits::utf8, {"äöü", "äöü"}},
      {"ééééé", 2, TextUnits::utf8, {"éé", "éé", "é"}},
      {"x: ñandú y", 8, TextUnits::utf8, {"x: ñandú", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WrappedLines(c.text, c.columns, c.units), c.lines);
  }
}

}  // namespace
}  // namespace retroview
