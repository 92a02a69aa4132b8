#pragma once
// Where the studio's S key saves the screen, under which name.
#include <functional>
#include <string>

#include "format/modes.h"

namespace retroview {

using EnvironmentGet = std::function<const char*(const char* name)>;

// The current folder when it can be written; otherwise the user's pictures
// folder (XDG_PICTURES_DIR of ~/.config/user-dirs.dirs, else ~/Pictures).
std::string SaveFolder(const EnvironmentGet& getenv);

// NAME.MODE.png in the folder, NAME the picture's file name without its
// extension; if that exists NAME.MODE-2.png, -3 and so on: never a file that
// is there.
std::string FreeSaveName(const std::string& folder, const std::string& picture, const ModeFacts& mode);

}  // namespace retroview
