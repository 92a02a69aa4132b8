#pragma once
// The subfolders a program makes under an output folder it was given, made
// or entered one step at a time without following a link laid at any of
// their names: anyone who may write the output folder could otherwise lead
// the files into a folder of their choosing.
#include <string>

namespace retroview {

// A folder open for as long as it is held; -1 for none.
struct OpenFolder {
  OpenFolder() = default;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder();

  int fd = -1;
};

// Opens `relative` ("a/b") under `root` (which is followed as the user named
// it), making each of its folders that is missing. False with the reason
// ("the folder out/a is a link; not followed") where a step is a link or no
// folder, or cannot be made or entered.
[[nodiscard]] bool OpenOutputSubfolder(const std::string& root, const std::string& relative, OpenFolder& folder,
                                       std::string& why_not);

// A path to `name` in the open folder that reaches it through the open
// descriptor, never through the folder's names again.
std::string PathInOpenFolder(const OpenFolder& folder, const std::string& name);

}  // namespace retroview
