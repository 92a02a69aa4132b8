#pragma once
// Where the studio's S key saves the screen, under which name.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "format/modes.h"
#include "io/result.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {

using EnvironmentGet = std::function<const char*(const char* name)>;

// The current folder when it can be written; otherwise the user's pictures
// folder (XDG_PICTURES_DIR of ~/.config/user-dirs.dirs, else ~/Pictures),
// made if it is not there.
struct SaveFolderChoice {
  std::string folder;
  // Why the pictures folder is not there and could not be made ("Read-only
  // file system"); empty when it is there.
  std::string not_made;
};
SaveFolderChoice SaveFolder(const EnvironmentGet& getenv);

// NAME.MODE.png in the folder, NAME the picture's file name without its
// extension; if that exists NAME.MODE-2.png, -3 and so on: never a file that
// is there.
std::string FreeSaveName(const std::string& folder, const std::string& picture, const ModeFacts& mode);
// The same with WHAT in the place of the mode's name (NAME.sheet.png).
std::string FreeSaveName(const std::string& folder, const std::string& picture, std::string_view what);

// What S saves and Ctrl+C copies of a screen: its PNG in the blocks of
// --scale (kSavedScale).
Result<std::vector<uint8_t>> SavedScreenPng(const VideoAdapter& screen);

// Writes SavedScreenPng under the name FreeSaveName gives, that name taken
// only at the last step and only if still free: a file or link laid there
// meanwhile is left as it is, and the next number is tried. Gives the name
// written. `before_final_step` is called with each name about to be taken.
Result<std::string> SaveUnderFreeName(const VideoAdapter& screen, const std::string& folder, const std::string& picture,
                                      const ModeFacts& mode, int interrupt_fd,
                                      const std::function<void(const std::string& name)>& before_final_step = {});

// The same for a PNG already made, saved as NAME.WHAT.png.
Result<std::string> SavePngUnderFreeName(const std::vector<uint8_t>& png, const std::string& folder,
                                         const std::string& picture, std::string_view what, int interrupt_fd,
                                         const std::function<void(const std::string& name)>& before_final_step = {});

}  // namespace retroview
