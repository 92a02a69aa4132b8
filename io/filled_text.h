#pragma once
// A paragraph of a help text broken into lines, so that a list made from a
// table (the formats, say) reads as if it had been written in.
#include <cstddef>
#include <string>
#include <string_view>

namespace retroview {

// The words of `text` in lines of at most `width` characters (a longer word
// alone on its line), each line ended by a line end.
std::string FilledParagraph(std::string_view text, size_t width);

}  // namespace retroview
