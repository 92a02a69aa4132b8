#pragma once
// Text from outside (a file name, a setting's value) made safe to show on a
// terminal in a message line: control characters, which a terminal would
// obey (ESC [ 2 J clears it), are shown as escapes such as \x1b instead.
#include <string>
#include <string_view>

namespace retroview {

// Every C0 control byte and DEL as \xHH; the C1 controls (U+0080..U+009F,
// which UTF-8 terminals obey too) and bytes that are not UTF-8 (which other
// terminals may read as C1 controls) as the \xHH of each of their bytes.
// Everything else, UTF-8 letters included, stays as it is.
std::string ShownText(std::string_view text);

}  // namespace retroview
