#pragma once
// The screen a window must come to show: what the viewer draws headless, as
// its screenshot says.
#include <string>
#include <vector>

#include "window/screen_match.h"

namespace retroview::bench {

// The screen of a headless run of the viewer with `arguments` and `input` on
// its standard input, from its screenshot turned into RGB by rgbconv with the
// screenshot's own palette. The two files, `stem`.png and `stem`.rgb, are
// removed again; both programs' standard error goes to `error_file`. Throws
// std::runtime_error when either program fails.
Screen HeadlessScreen(const std::vector<std::string>& arguments, const std::string& input, const std::string& stem,
                      const std::string& error_file);

}  // namespace retroview::bench
