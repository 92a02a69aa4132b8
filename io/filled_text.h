#pragma once
// A paragraph of a help text broken into lines, so that a list made from a
// table (the formats, say) reads as if it had been written in; a message
// broken into the lines a window or a terminal has room for.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace retroview {

// The words of `text` in lines of at most `width` characters (a longer word
// alone on its line), each line ended by a line end.
std::string FilledParagraph(std::string_view text, size_t width);

// How a message's characters are counted: a byte each (as the window's
// fonts draw them), or a UTF-8 character each (as a terminal shows them).
enum class TextUnits { bytes, utf8 };

// The words of `text` (parted by single spaces) on lines of at most
// `columns` characters, a word longer than a line broken where the line is
// full: nothing of it is lost.
std::vector<std::string> WrappedLines(std::string_view text, size_t columns, TextUnits units = TextUnits::bytes);

}  // namespace retroview
