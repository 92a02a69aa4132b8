#pragma once
// A file name as a command to paste into a shell must give it: one word,
// whatever it holds (blanks, ';', '$', quotes, control characters), and
// never taken for an option.
#include <string>
#include <string_view>

namespace retroview {

// The name as it is where every byte is plain (letters, digits, _ . / + - :
// @ % , =); in single quotes where it holds other printable text; as $'...'
// with \xHH escapes where it holds control bytes or bytes that are no ASCII
// along with them, which a terminal must not be sent as they are. A name
// beginning with '-' gets ./ before it.
std::string ShellWord(std::string_view name);

}  // namespace retroview
