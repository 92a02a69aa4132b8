#pragma once
// The pictures of the command line, read once and made into the RGB file of
// each screen they are shown on.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "control/cli/draw_in_mode.h"
#include "format/screens.h"

namespace retroview {

struct LoadedPicture {
  std::string argument;  // as given: a path, or "-"
  std::string name;      // for messages and titles
  bool is_rgb_file = false;
  std::vector<uint8_t> bytes;  // the file's bytes; an RGB file on disk keeps none
  std::map<Screen, MemoryFile> fitted;  // made on first use
};

// Reads the picture's bytes (standard input for "-"). Returns the reason
// when it cannot be read.
std::optional<std::string> LoadPicture(LoadedPicture& picture);

// The RGB file that shows the picture on the screen, or the reason why not.
std::optional<std::string> SourceForScreen(LoadedPicture& picture, const ScreenFacts& screen, PictureSource& source);

}  // namespace retroview
